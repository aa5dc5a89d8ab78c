#include "PostcardPhotoTestSupport.h"
#include "support/ScreenTest.h"

#include "postcard/views/PCAvatarView.h"

#include "uikit/AlertView.h"
#include "uikit/Device.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr const char* kPlain = "Postcard.framework/Resources/bg_avatar.png";
constexpr const char* kMarked = "Postcard.framework/Resources/bg_avatar_selected.png";

// Answers from a list of photos and a choice; each delegate message is
// logged, and choosing a photo or none changes the choice, as the message
// screen does.
class Photos : public PCAvatarViewDataSource, public PCAvatarViewDelegate {
public:
    int count = 0;
    std::optional<int> selected;
    std::vector<std::string> log;

    int numberOfAvatarsInAvatarView(PCAvatarView&) override { return count; }
    gfx::ImageRef avatarViewImageForAvatarAtIndex(PCAvatarView&, int index) override
    {
        return postcard_test::markedImage(10 + index, 10);
    }
    std::optional<int> selectedAvatarIndexInAvatarView(PCAvatarView&) override { return selected; }

    void avatarViewDidSelectAvatarAtIndex(PCAvatarView&, int index) override
    {
        log.push_back("select " + std::to_string(index));
        selected = index;
    }
    void avatarViewDidRequestDeletionAtIndex(PCAvatarView&, int index) override
    {
        log.push_back("delete " + std::to_string(index));
    }
    void avatarViewDidRequestNewAvatar(PCAvatarView&) override { log.push_back("new"); }
    void avatarViewDidRequestNoAvatar(PCAvatarView&) override
    {
        log.push_back("none");
        selected.reset();
    }
};

class PostcardAvatarStrip : public testing_support::ScreenTest {
protected:
    void SetUp() override { host = show(std::make_shared<ui::ViewController>())->view(); }
    void TearDown() override
    {
        ui::Device::currentDevice().setUserInterfaceIdiomForTesting(ui::UserInterfaceIdiom::Pad);
    }

    std::shared_ptr<PCAvatarView> makeStrip(int photos, std::optional<int> selected)
    {
        source->count = photos;
        source->selected = selected;
        auto strip = std::make_shared<PCAvatarView>(ui::Rect(0, 100, 10, 10));
        host->addSubview(strip);
        strip->setDataSource(source);
        strip->setDelegate(source);
        settle();
        return strip;
    }

    // Which buttons show the chosen frame, as '+' (marked) and '.' (not).
    static std::string marks(const PCAvatarView& strip)
    {
        std::string shown;
        for (const auto& b : strip.avatarButtons()) {
            const gfx::ImageRef normal = b->backgroundImageForState(ui::ControlStateNormal);
            EXPECT_EQ(normal, b->backgroundImageForState(ui::ControlStateHighlighted));
            shown += normal && normal == gfx::Image::named(kMarked) ? '+' : '.';
        }
        return shown;
    }

    ui::ViewRef host;
    std::shared_ptr<Photos> source = std::make_shared<Photos>();
};

TEST_F(PostcardAvatarStrip, ButtonsSitEightyPointsApartWithTheNewAndNoPhotoButtonsLast)
{
    ASSERT_TRUE(gfx::Image::named(kPlain) && gfx::Image::named(kMarked)) << "the strip's images are drawn";
    struct Case {
        int photos;
        std::optional<int> selected;
        std::vector<ui::Float> xs;
        size_t newButton;
        ui::Float contentWidth;
        std::string marks;
    };
    const Case cases[] = {
        {0, std::nullopt, {-4, 76}, 0, 160, ".+"},
        {2, std::nullopt, {-4, 76, 156, 236}, 2, 320, "...+"},
        {2, 1, {-4, 76, 156, 236}, 2, 320, ".+.."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.photos) + " photos");
        auto strip = makeStrip(c.photos, c.selected);
        const auto& buttons = strip->avatarButtons();
        ASSERT_EQ(buttons.size(), c.xs.size());
        for (size_t i = 0; i < buttons.size(); ++i) {
            EXPECT_EQ(buttons[i]->frame(), ui::Rect(c.xs[i], 0, 88, 88)) << i;
            EXPECT_EQ(buttons[i]->superview(), &strip->scrollView());
            EXPECT_EQ(buttons[i]->imageEdgeInsets(), (ui::EdgeInsets{14, 14, 14, 14}));
            EXPECT_EQ(buttons[i]->tag() == PCAvatarView::kNewAvatarButtonTag, i == c.newButton) << i;
        }
        for (int i = 0; i < c.photos; ++i)
            EXPECT_EQ(buttons[size_t(i)]->imageForState(ui::ControlStateNormal)->pixelWidth(), 10 + i) << "photo " << i;
        EXPECT_EQ(strip->scrollView().contentSize(), (ui::Size{c.contentWidth, 89}));
        EXPECT_EQ(strip->newButtonRect(), buttons[c.newButton]->frame());
        EXPECT_EQ(marks(*strip), c.marks);
        strip->removeFromSuperview();
    }
}

TEST_F(PostcardAvatarStrip, FitsTheDeviceAndKeepsTwoButtonsWithoutADataSource)
{
    for (const auto idiom : {ui::UserInterfaceIdiom::Phone, ui::UserInterfaceIdiom::Pad}) {
        ui::Device::currentDevice().setUserInterfaceIdiomForTesting(idiom);
        auto strip = std::make_shared<PCAvatarView>(ui::Rect(0, 300, 100, 40));
        const ui::Float width = idiom == ui::UserInterfaceIdiom::Pad ? 540 : 320;
        EXPECT_EQ(strip->frame(), ui::Rect(0, 300, width, 89));
        EXPECT_EQ(strip->scrollView().frame(), ui::Rect(0, 0, width, 89));
        EXPECT_TRUE(strip->scrollView().alwaysBounceHorizontal());
        EXPECT_EQ(strip->newButtonRect(), strip->scrollView().frame()) << "nothing built yet";
    }
    auto strip = makeStrip(3, 0);
    source.reset();
    strip->reloadData();
    EXPECT_EQ(strip->avatarButtons().size(), 2u) << "a data source that is gone has no photos";
}

TEST_F(PostcardAvatarStrip, TapsTellTheDelegateAndMoveTheMark)
{
    auto strip = makeStrip(2, std::nullopt);
    const auto& buttons = strip->avatarButtons();
    ASSERT_TRUE(driver.tap(buttons[1].get()));
    EXPECT_EQ(marks(*strip), ".+..");
    ASSERT_TRUE(driver.tap(buttons[3].get()));
    EXPECT_EQ(marks(*strip), "...+");
    ASSERT_TRUE(driver.tap(buttons[2].get()));
    EXPECT_EQ(source->log, (std::vector<std::string>{"select 1", "none", "new"}));
}

TEST_F(PostcardAvatarStrip, AHeldPhotoAsksBeforeItIsDeleted)
{
    auto strip = makeStrip(2, 1);
    const ui::Point second = driver.centerOf(*strip->avatarButtons()[1]);
    auto hold = [&](double seconds) {
        driver.touchDown(second);
        driver.advance(seconds);
        driver.touchUp(second);
        settle();
    };
    hold(0.7);
    EXPECT_EQ(driver.visibleAlert(), nullptr) << "too short";
    EXPECT_EQ(source->log, std::vector<std::string>{"select 1"}) << "a short press is a tap";
    source->log.clear();

    for (const char* answer : {"No", "Yes"}) {
        SCOPED_TRACE(answer);
        hold(0.76);
        ui::AlertView* alert = driver.visibleAlert();
        ASSERT_NE(alert, nullptr);
        EXPECT_EQ(alert->title(), "Delete");
        EXPECT_EQ(alert->message(), "Would you like to delete this avatar? This can not be undone.");
        ASSERT_TRUE(driver.pressAlertButton(answer));
    }
    EXPECT_EQ(source->log, std::vector<std::string>{"delete 1"}) << "only \"Yes\" deletes, and no tap either";
}

}  // namespace
