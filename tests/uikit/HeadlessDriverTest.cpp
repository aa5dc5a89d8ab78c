#include "uikit/HeadlessDriver.h"
#include "uikit/View.h"

#include <gtest/gtest.h>

#include <memory>

using namespace ui;

namespace {

std::shared_ptr<View> placedView(HeadlessDriver& driver, Float x)
{
    auto view = std::make_shared<View>(Rect(x, 100, 80, 80));
    driver.window().addSubview(view);
    return view;
}

}  // namespace

TEST(HeadlessDriverAimedTap, AnotherViewWaitsOutTheMultiClickIntervalTheSameViewDoesNot)
{
    struct Case {
        const char* name;
        bool sameView;
        double pause;
        bool waits;
    };
    const Case cases[] = {
        {"the same view at once", true, 0, false},
        {"another view at once", false, 0, true},
        {"another view within the interval", false, Window::kMultiTapInterval / 2, true},
        {"another view after the interval", false, Window::kMultiTapInterval + 0.05, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HeadlessDriver driver;
        auto first = placedView(driver, 100);
        auto second = c.sameView ? first : placedView(driver, 300);
        ASSERT_TRUE(driver.tap(first.get()));
        driver.advance(c.pause);
        const double before = driver.now();
        ASSERT_TRUE(driver.tap(second.get()));
        if (c.waits)
            EXPECT_GT(driver.now() - before + c.pause, Window::kMultiTapInterval);
        else
            EXPECT_EQ(driver.now(), before);
    }
}

TEST(HeadlessDriverAimedTap, EachDriverKeepsItsOwnLastTap)
{
    // A driver that went before (an earlier test in the same program) leaves
    // nothing behind: a new driver's first aimed tap comes at once.
    {
        HeadlessDriver earlier;
        earlier.tap(placedView(earlier, 100).get());
    }
    {
        HeadlessDriver later;
        const double start = later.now();
        later.tap(placedView(later, 300).get());
        EXPECT_EQ(later.now(), start);
    }

    // A tap aimed by another driver in between does not take the place of
    // this driver's last one.
    HeadlessDriver first;
    auto a = placedView(first, 100);
    auto c = placedView(first, 500);
    first.tap(a.get());
    const double afterA = first.now();
    {
        HeadlessDriver second;
        second.tap(placedView(second, 300).get());
    }
    first.tap(c.get());
    EXPECT_GT(first.now() - afterA, Window::kMultiTapInterval);
}
