#include "uikit/HeadlessDriver.h"
#include "uikit/NavigationBar.h"

#include "graphics/Text.h"

#include <gtest/gtest.h>

using namespace ui;

namespace {

// A title stays clear of the bar's buttons, a gap from each: centred where it
// fits there, moved towards the wider side where only that fits, truncated
// only when the whole room between the buttons is too narrow.
TEST(NavigationBarTitleTest, ATitleIsCentredMovedOrTruncatedToStayClearOfTheButtons)
{
    struct Case {
        const char* what;
        const char* backTitle;  // the item below's title, shown on the back button; none for a first screen
        const char* title;
        bool centred, truncated;
    };
    const Case cases[] = {
        {"short, centred", "Albums", "Pictures", true, false},
        {"first screen, beside Cancel only", nullptr, "Photo Albums", true, false},
        {"beside a long back button, moved right", "Photo Albums", "Pictures", false, false},
        {"too long for the room, truncated", "Photo Albums", "Pictures of the summer holidays by the sea", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HeadlessDriver driver;
        auto bar = std::make_shared<NavigationBar>(Rect(0, 0, 320, NavigationBar::kHeight));
        if (c.backTitle)
            bar->pushNavigationItem(std::make_shared<NavigationItem>(c.backTitle));
        auto item = std::make_shared<NavigationItem>(c.title);
        item->setRightBarButtonItem(std::make_shared<BarButtonItem>(BarButtonSystemItem::Cancel));
        bar->pushNavigationItem(item);
        driver.window().addSubview(bar);
        driver.window().layoutIfNeeded();

        const Rect title = bar->titleLabel()->frame();
        if (c.backTitle) {
            EXPECT_GE(title.minX() - bar->backButton()->frame().maxX(), NavigationBar::kTitleGap);
        }
        EXPECT_GE(bar->rightView()->frame().minX() - title.maxX(), NavigationBar::kTitleGap);
        EXPECT_EQ(title.midX() == 160, c.centred) << title.midX();
        const Float whole = gfx::sizeWithFont(c.title, bar->titleLabel()->font()).width;
        EXPECT_EQ(whole > title.width(), c.truncated) << whole << " in " << title.width();
    }
}

}  // namespace
