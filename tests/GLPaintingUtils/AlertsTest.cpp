#include "GLPaintingViewController/Utils/ServiceUtils.h"

#include "uikit/ActivityIndicatorView.h"
#include "uikit/HeadlessDriver.h"
#include "uikit/ProgressView.h"
#include "uikit/ViewController.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

class UtilityAlerts : public ::testing::Test {
protected:
    void SetUp() override { driver.setRootViewController(std::make_shared<ui::ViewController>()); }

    // The views of the alert's kind inside it.
    template <class T>
    std::vector<T*> inside(ui::View& alert)
    {
        std::vector<T*> found;
        std::function<void(ui::View&)> walk = [&](ui::View& view) {
            if (auto* t = dynamic_cast<T*>(&view))
                found.push_back(t);
            for (const ui::ViewRef& sub : view.subviews())
                walk(*sub);
        };
        walk(alert);
        return found;
    }

    // On top, titled with the message, saying to wait, with no button.
    void expectShownWaitingAlert(ui::AlertView& alert, const std::string& title)
    {
        EXPECT_EQ(driver.visibleAlert(), &alert);
        EXPECT_EQ(alert.title(), title);
        EXPECT_EQ(alert.message(), "Please wait...");
        EXPECT_EQ(alert.numberOfButtons(), 0);
        EXPECT_TRUE(inside<ui::Button>(alert).empty());
    }

    ui::HeadlessDriver driver;
};

}  // namespace

TEST_F(UtilityAlerts, TheOKAlertHasItsTextsAndOnlyTheOkButtonWhichClosesIt)
{
    ServiceUtils::displayOKAlert("Saved", "The photo is in your album.");
    ui::AlertView* alert = driver.visibleAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "Saved");
    EXPECT_EQ(alert->message(), "The photo is in your album.");
    ASSERT_EQ(alert->numberOfButtons(), 1);
    EXPECT_EQ(alert->buttonTitleAtIndex(0), "Ok");
    EXPECT_EQ(inside<ui::Button>(*alert).size(), 1u);
    EXPECT_TRUE(alert->delegate()) << "answered by a delegate of its own";
    EXPECT_TRUE(driver.pressAlertButton("Ok"));
    EXPECT_EQ(driver.visibleAlert(), nullptr);
}

TEST_F(UtilityAlerts, TheActivityAlertTurnsAWhiteSpinnerAndHasNoButton)
{
    auto alert = ServiceUtils::activityAlertViewWithMessage("Uploading");
    ASSERT_TRUE(alert);
    expectShownWaitingAlert(*alert, "Uploading");
    const auto spinners = inside<ui::ActivityIndicatorView>(*alert);
    ASSERT_EQ(spinners.size(), 1u);
    EXPECT_TRUE(spinners[0]->isAnimating());
    EXPECT_EQ(spinners[0]->style(), ui::ActivityIndicatorViewStyle::White);
    EXPECT_EQ(spinners[0]->frame(), ui::Rect(133, 80, 20, 20));
    // Inside the alert's box, which grew to hold it.
    const ui::View* box = spinners[0]->superview();
    ASSERT_TRUE(box);
    EXPECT_GE(box->bounds().height(), 100);
    EXPECT_TRUE(ui::HeadlessDriver::isVisible(*spinners[0]));
}

TEST_F(UtilityAlerts, TheProgressAlertsBarIsTaggedAndStartsEmpty)
{
    auto alert = ServiceUtils::progressAlertViewWithMessage("Sending");
    ASSERT_TRUE(alert);
    expectShownWaitingAlert(*alert, "Sending");
    auto* bar = dynamic_cast<ui::ProgressView*>(alert->viewWithTag(500));
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->progress(), 0);
    EXPECT_EQ(bar->progressViewStyle(), ui::ProgressViewStyle::Default);
    EXPECT_EQ(bar->frame(), ui::Rect(42, 90, 200, 20));
    EXPECT_GE(bar->superview()->bounds().height(), 110) << "the box holds the bar";
}
