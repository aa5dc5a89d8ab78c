#include "ToolTipsManager/ToolTipsManager.h"

#include "foundation/Bundle.h"
#include "foundation/UserDefaults.h"
#include "graphics/ImageCodec.h"
#include "support/ScreenTest.h"
#include "support/TestHome.h"
#include "uikit/Label.h"
#include "uikit/Window.h"

#include <gtest/gtest.h>

namespace {

struct FinishCounter : ToolTipsManagerDelegate {
    void toolTipDidFinish(ToolTipsManager&) override { ++finished; }
    int finished = 0;
};

// Hints shown on the headless window, drawn from a test bundle whose three
// images have sizes of their own.
class ToolTipsManagerTest : public testing_support::ScreenTest {
protected:
    static constexpr int kBackWidth = 300, kBackHeight = 200;
    static constexpr int kDontShowWidth = 100, kDismissWidth = 80, kButtonHeight = 30;

    void SetUp() override
    {
        savedRoots_ = fnd::Bundle::main().resourceRoots();
        const std::string folder = testing_support::makeTempFolder("tooltips");
        writeImage(folder + "/tooltip_back.png", kBackWidth, kBackHeight);
        writeImage(folder + "/dontshow_btn.png", kDontShowWidth, kButtonHeight);
        writeImage(folder + "/dismiss_btn.png", kDismissWidth, kButtonHeight);
        fnd::Bundle::main().setResourceRoots({folder});
        gfx::Image::clearNamedCache();
        show(std::make_shared<ui::ViewController>());
        manager = ToolTipsManager::create();
    }
    void TearDown() override
    {
        fnd::Bundle::main().setResourceRoots(savedRoots_);
        gfx::Image::clearNamedCache();
    }

    static void writeImage(const std::string& path, int width, int height)
    {
        auto context = gfx::BitmapContext::create(width, height, gfx::AlphaInfo::PremultipliedFirst);
        (*context)->setFillColor(gfx::Color::gray(0.5f));
        (*context)->fillRect(gfx::Rect(0, 0, width, height));
        ASSERT_TRUE(gfx::writeImageFile(path, *(*context)->makeImage(), gfx::ImageType::PNG));
    }

    // The back image of the shown hint, and its pieces.
    ui::View* back() const { return manager->overlay()->subviews().at(0).get(); }
    ui::View* label() const { return back()->subviews().at(0).get(); }
    ui::View* dontShowButton() const { return back()->subviews().at(1).get(); }
    ui::View* dismissButton() const { return back()->subviews().at(2).get(); }

    std::shared_ptr<ToolTipsManager> manager;
    std::vector<std::string> savedRoots_;
};

TEST_F(ToolTipsManagerTest, TheOverlayIsLaidOutOnItsBackImage)
{
    ASSERT_TRUE(manager->showToolTipWithKey("crop", "Drag the corners", {}));
    ASSERT_TRUE(manager->overlay());
    EXPECT_EQ(manager->overlay()->superview(), &driver.window());
    EXPECT_EQ(manager->overlay()->frame(), ui::Rect(0, 0, 320, 480));
    EXPECT_EQ(back()->frame(), ui::Rect(10, 140, kBackWidth, kBackHeight));
    EXPECT_EQ(label()->frame(), ui::Rect(20, 15, kBackWidth - 40, kBackHeight - 60));
    EXPECT_EQ(static_cast<ui::Label*>(label())->text(), "Drag the corners");
    EXPECT_EQ(dontShowButton()->frame(), ui::Rect(15, kBackHeight - 23 - kButtonHeight, kDontShowWidth, kButtonHeight));
    EXPECT_EQ(
        dismissButton()->frame(),
        ui::Rect(kBackWidth - 18 - kDismissWidth, kBackHeight - 23 - kButtonHeight, kDismissWidth, kButtonHeight));
    driver.advance(ToolTipsManager::kFadeSeconds);
    EXPECT_EQ(manager->overlay()->alpha(), 1.0f);
}

TEST_F(ToolTipsManagerTest, TheAnswersAreRememberedUntilAReset)
{
    ASSERT_TRUE(manager->showToolTipWithKey("never", "a", {}));
    driver.advance(ToolTipsManager::kFadeSeconds);
    ASSERT_TRUE(driver.tap(dontShowButton()));
    driver.advance(ToolTipsManager::kFadeSeconds + 0.1);
    EXPECT_FALSE(manager->overlay());
    EXPECT_FALSE(manager->showToolTipWithKey("never", "a", {}));
    EXPECT_FALSE(manager->overlay());

    ASSERT_TRUE(manager->showToolTipWithKey("again", "b", {}));
    driver.advance(ToolTipsManager::kFadeSeconds);
    ASSERT_TRUE(driver.tap(dismissButton()));
    driver.advance(ToolTipsManager::kFadeSeconds + 0.1);
    EXPECT_TRUE(manager->showToolTipWithKey("again", "b", {}));

    // Stored whole in the user defaults: another manager (the next run) agrees.
    const auto stored = fnd::UserDefaults::standard().dictionaryForKey(ToolTipsManager::kShowingToolTipsDictionaryKey);
    ASSERT_TRUE(stored);
    EXPECT_FALSE(stored->at("never").boolValue());
    EXPECT_TRUE(stored->at("again").boolValue());
    EXPECT_FALSE(ToolTipsManager::create()->showToolTipWithKey("never", "a", {}));

    manager->resetTooltips();
    EXPECT_TRUE(manager->toolTipsShowingDictionary().empty());
    EXPECT_TRUE(
        fnd::UserDefaults::standard().dictionaryForKey(ToolTipsManager::kShowingToolTipsDictionaryKey)->empty());
    EXPECT_TRUE(manager->showToolTipWithKey("never", "a", {}));
}

TEST_F(ToolTipsManagerTest, TheAnimatedCloseFadesThenTellsTheDelegateOnce)
{
    auto delegate = std::make_shared<FinishCounter>();
    ASSERT_TRUE(manager->showToolTipWithKey("fade", "text", delegate));
    driver.advance(ToolTipsManager::kFadeSeconds);
    EXPECT_EQ(manager->delegate(), delegate);

    manager->closeCurrentToolTipAnimated(true);
    driver.advance(ToolTipsManager::kFadeSeconds / 2);
    ASSERT_TRUE(manager->overlay());
    EXPECT_EQ(manager->overlay()->superview(), &driver.window()) << "still fading";
    EXPECT_EQ(delegate->finished, 0);
    driver.advance(ToolTipsManager::kFadeSeconds / 2 + 0.05);
    EXPECT_FALSE(manager->overlay());
    EXPECT_EQ(delegate->finished, 1);
    EXPECT_FALSE(manager->delegate());

    // Closing with nothing shown does nothing.
    manager->closeCurrentToolTipAnimated(true);
    manager->closeCurrentToolTipAnimated(false);
    driver.advance(ToolTipsManager::kFadeSeconds);
    EXPECT_EQ(delegate->finished, 1);
}

TEST_F(ToolTipsManagerTest, ANewHintReplacesTheShownOneWithoutTellingItsDelegate)
{
    auto first = std::make_shared<FinishCounter>();
    auto second = std::make_shared<FinishCounter>();
    ASSERT_TRUE(manager->showToolTipWithKey("one", "first", first));
    ui::View* firstOverlay = manager->overlay();
    manager->closeCurrentToolTipAnimated(true);  // still fading when replaced
    ASSERT_TRUE(manager->showToolTipWithKey("two", "second", second));
    driver.advance(ToolTipsManager::kFadeSeconds + 0.1);
    EXPECT_NE(manager->overlay(), firstOverlay);
    ASSERT_TRUE(manager->overlay());
    EXPECT_EQ(static_cast<ui::Label*>(label())->text(), "second");
    EXPECT_EQ(driver.window().subviews().back().get(), manager->overlay());
    EXPECT_EQ(first->finished, 0);

    manager->closeCurrentToolTipAnimated(false);
    EXPECT_EQ(second->finished, 1);
    EXPECT_EQ(first->finished, 0);
}

TEST_F(ToolTipsManagerTest, AnAlertsAnswerIsStoredForTheCurrentHint)
{
    ASSERT_TRUE(manager->showToolTipWithKey("alerted", "text", {}));
    auto alert = ui::AlertView::create("", "text", manager, "Never", {"Again"});
    alert->show();
    settle();
    ASSERT_TRUE(driver.pressAlertButton("Never"));
    manager->closeCurrentToolTipAnimated(false);
    EXPECT_FALSE(manager->showToolTipWithKey("alerted", "text", {}));
}

}  // namespace
