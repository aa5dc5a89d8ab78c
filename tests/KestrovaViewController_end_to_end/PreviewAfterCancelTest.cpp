// After the preview toolbar's Cancel the preview mode stays on with no
// toolbar: every later choice in the side panel's browser, from any tab, and
// its Random button must still open the toolbar and show the preview.

#include "PresetScreenTest.h"

#include <functional>

namespace {

using kestrova_test::makePreset;
using kestrova_test::PresetScreenTest;

constexpr std::string_view kFavouriteEffect = "Invert Image";

class PreviewAfterCancelTest : public PresetScreenTest {
protected:
    // The photo on screen, one favourite and one preset, so that every tab has rows.
    std::shared_ptr<KestrovaViewController> screenReadyToBrowse()
    {
        auto c = screenWithPhoto();
        auto invert = c->get_pp_with_name(kFavouriteEffect);
        invert->set_fav(true);
        c->save_favorite(invert.get());
        CustomPresetsManager::sharedCustomPresetsManager().addPreset(
            makePreset("Inverted", {{std::string(kFavouriteEffect)}}));
        return c;
    }

    // The toolbar's own Cancel (the browser's lists have buttons of that title too).
    void tapToolbarCancel(KestrovaViewController& c)
    {
        const ui::View* toolbar = c.filter_preview_vc()->view().get();
        const ui::View* cancel = driver.find([&](const ui::View& v) {
            auto* button = dynamic_cast<const ui::Button*>(&v);
            return button && button->currentTitle() == "Cancel" && v.isDescendantOfView(toolbar);
        });
        ASSERT_TRUE(driver.tap(cancel));
        settle();
        ASSERT_FALSE(c.filter_preview_vc()) << "Cancel closes the toolbar";
    }

    void previewAndCancel(KestrovaViewController& c)
    {
        c.on_selected_pp(c.get_pp_with_name(kFavouriteEffect));
        ASSERT_TRUE(waitForPreview(c));
        tapToolbarCancel(c);
    }

    // The toolbar on screen with a finished preview.
    ::testing::AssertionResult previewShown(KestrovaViewController& c)
    {
        if (!waitForPreview(c))
            return ::testing::AssertionFailure() << "no preview came";
        const ui::View& toolbar = *c.filter_preview_vc()->view();
        if (toolbar.superview() != c.view().get() || !ui::HeadlessDriver::isVisible(toolbar))
            return ::testing::AssertionFailure() << "the toolbar is not shown";
        if (c.iv()->image() == c.selected_image())
            return ::testing::AssertionFailure() << "the picture is the working image";
        return ::testing::AssertionSuccess();
    }
};

TEST_F(PreviewAfterCancelTest, EveryTabsRowPreviewsAfterCancel)
{
    struct Case {
        const char* what;
        std::function<void(KestrovaViewController&)> choose;
    };
    const Case cases[] = {
        {"All Effects", [this](auto& c) { tapRow(showTab(c, Tab::kAllEffectsTab), 1); }},
        {"Favorites", [this](auto& c) { tapRow(showTab(c, Tab::kFavoritesTab), 0); }},
        {"Categories",
         [this](auto& c) {
             tapRow(showTab(c, Tab::kCategoriesTab), 0);
             auto* effects = dynamic_cast<BrowserTabListVC*>(c.spp_vc()->visibleList());
             ASSERT_TRUE(effects);
             tapRow(*effects, 0);
         }},
        {"Presets", [this](auto& c) { tapRow(showTab(c, Tab::kPresetsTab), 0); }},
        // What the All Effects list's Random button asks of the screen.
        {"Random",
         [this](auto& c) {
             c.setRandomEffectSeed(3);
             c.on_btn_rnd_filter();
             settle();
         }},
    };
    for (const Case& one : cases) {
        SCOPED_TRACE(one.what);
        SetUp();
        auto c = screenReadyToBrowse();
        previewAndCancel(*c);
        one.choose(*c);
        EXPECT_TRUE(previewShown(*c));
        TearDown();
    }
}

TEST_F(PreviewAfterCancelTest, APreviewOpensAfterEachOfTwoCancels)
{
    auto c = screenReadyToBrowse();
    previewAndCancel(*c);
    tapRow(showTab(*c, Tab::kAllEffectsTab), 2);
    ASSERT_TRUE(previewShown(*c));
    tapToolbarCancel(*c);
    tapRow(showTab(*c, Tab::kAllEffectsTab), 3);
    EXPECT_TRUE(previewShown(*c));
    EXPECT_EQ(c->selected_pp(), c->spp_vc_pp_list()[3]);
}

}  // namespace
