// The share manager's waiting alert: its views, the upload progress text and
// one alert at a time.

#include "ShareScreenTest.h"

#include "uikit/AccessoryAlertView.h"

namespace {

using share_test::ShareScreenTest;

class WaitingAlertTest : public ShareScreenTest {
protected:
    ui::View* spinner() const
    {
        auto* alert = dynamic_cast<AccessoryAlertView*>(manager->waitingAlert().get());
        if (!alert)
            return nullptr;
        for (const auto& view : alert->accessoryView()->subviews())
            if (dynamic_cast<ui::ActivityIndicatorView*>(view.get()))
                return view.get();
        return nullptr;
    }
};

TEST_F(WaitingAlertTest, ProgressTextFollowsTheBytesSent)
{
    struct Case {
        float fraction;
        unsigned total;
        const char* label;
    } cases[] = {
        {0.5f, 3'000'000, "1464 kb of 2929 kb"},
        {1.0f, 3'000'000, "Finishing upload..."},
        {0.996f, 100, "Finishing upload..."},
        {0.0f, 0, "Finishing upload..."},
    };
    manager->showWaitingAlertWithProgress(true, "Uploading...");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        manager->showImageUploadProgress(c.fraction, c.total);
        EXPECT_EQ(manager->waitingAlertBytesSentLabel()->text(), c.label);
        EXPECT_FLOAT_EQ(manager->waitingAlertUploadProgressView()->progress(), c.fraction);
    }
}

TEST_F(WaitingAlertTest, TheAlertHoldsItsViewsWhereTheyBelong)
{
    for (bool progress : {true, false}) {
        SCOPED_TRACE(progress ? "with progress" : "without progress");
        manager->showWaitingAlertWithProgress(progress, "Uploading...");
        settle();
        ui::AlertView* alert = manager->waitingAlert().get();
        ASSERT_TRUE(alert);
        EXPECT_EQ(driver.visibleAlert(), alert);
        EXPECT_EQ(alert->title(), "Uploading...");
        EXPECT_EQ(alert->message(), "\n ");
        EXPECT_EQ(alert->numberOfButtons(), 0);
        EXPECT_EQ(alert->transform(), ui::AffineTransform::makeTranslation(0, 70));
        EXPECT_EQ(manager->waitingAlertBytesSentLabel()->frame(), ui::Rect(12, 75, 260, 25));
        EXPECT_EQ(manager->waitingAlertUploadProgressView()->frame(), ui::Rect(12, 120, 260, 25));
        ASSERT_TRUE(spinner());
        EXPECT_EQ(spinner()->frame(), progress ? ui::Rect(242, 75, 30, 30) : ui::Rect(121, 75, 30, 30));
        auto* indicator = static_cast<ui::ActivityIndicatorView*>(spinner());
        EXPECT_TRUE(indicator->isAnimating());
        EXPECT_EQ(indicator->style(), ui::ActivityIndicatorViewStyle::WhiteLarge);
        EXPECT_EQ(manager->waitingAlertBytesSentLabel()->text(), "Preparing...");
        EXPECT_EQ(manager->waitingAlertUploadProgressView()->progress(), 0);
        EXPECT_EQ(manager->waitingAlertBytesSentLabel()->isHidden(), !progress);
        EXPECT_EQ(manager->waitingAlertUploadProgressView()->isHidden(), !progress);
        EXPECT_TRUE(manager->hasWaitingAlert());
        manager->hideWaitingAlert();
        EXPECT_FALSE(manager->hasWaitingAlert());
        EXPECT_FALSE(driver.visibleAlert());
    }
}

TEST_F(WaitingAlertTest, TheTransformMovesTheBoxNotTheDimming)
{
    manager->showWaitingAlertWithProgress(false, "Saving...");
    settle();
    ui::AlertView* alert = manager->waitingAlert().get();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->frame(), driver.window().bounds()) << "the dimming covers the window";
    driver.render();  // lays the window out
    ui::View* box = driver.findByAccessibilityLabel("alert");
    ASSERT_TRUE(box);
    const ui::Rect onScreen = box->convertRectToView(box->bounds(), nullptr);
    EXPECT_NEAR(onScreen.midY(), driver.window().bounds().midY() + 70, 1);
    EXPECT_NEAR(onScreen.midX(), driver.window().bounds().midX(), 1);
}

TEST_F(WaitingAlertTest, HidingWithoutAnAlertDoesNothing)
{
    auto other = ui::AlertView::create("Other", "", {}, "OK");
    other->show();
    manager->hideWaitingAlert();
    EXPECT_EQ(driver.visibleAlert(), other.get());
    EXPECT_FALSE(manager->hasWaitingAlert());
}

TEST_F(WaitingAlertTest, ANewWaitingAlertTakesTheKeptOneDown)
{
    manager->showWaitingAlertWithProgress(false, "Copying...");
    auto first = manager->waitingAlert();
    manager->showWaitingAlertWithProgress(true, "Uploading...");
    settle();
    EXPECT_FALSE(first->isVisible());
    EXPECT_EQ(ui::AlertView::shownCount(), 1u);
    EXPECT_EQ(driver.visibleAlert(), manager->waitingAlert().get());
    manager->hideWaitingAlert();
    EXPECT_EQ(ui::AlertView::shownCount(), 0u) << "no buttonless alert is left for good";
}

}  // namespace
