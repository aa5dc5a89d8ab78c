// The mask painter and the frames. A frame reshapes the picture (the photo
// reduced inside a border), so a mask painted over it could not lie over the
// photo: whichever way the user reaches a frame (the categories, the whole
// list, the favourites, a preset holding it), Draw and Options are off, the
// screen refuses the painter however it is asked, and no mask is written.

#include "PresetScreenTest.h"

#include "GLPaintingViewController/Shared/MaskFiles.h"

#include <functional>

namespace {

using kestrova_test::makePreset;
using kestrova_test::manager;
using kestrova_test::PresetScreenTest;

const std::string kPhotoBorder = "Photo Border 1";

class PainterOnFramesTest : public PresetScreenTest {
protected:
    void SetUp() override
    {
        PresetScreenTest::SetUp();
        (void)fnd::FileManager::removeItem(glPaintingFolderPath());
    }

    // The photo on screen, the frame a favourite and the only step of a preset.
    std::shared_ptr<KestrovaViewController> screenWithAFrameInEveryTab()
    {
        auto c = screenWithPhoto(300, 200);
        auto frame = c->get_pp_with_name(kPhotoBorder);
        frame->set_fav(true);
        c->save_favorite(frame.get());
        manager().addPreset(makePreset("Framed", {{kPhotoBorder}}));
        return c;
    }

    void tapRowShowing(BrowserTabListVC& list, const std::string& text)
    {
        const int row = rowShowing(list, text);
        ASSERT_GE(row, 0) << "no row shows " << text;
        tapRow(list, row);
    }
};

TEST_F(PainterOnFramesTest, NoWayToAFrameOpensThePainterOrWritesAMask)
{
    struct Case {
        const char* path;
        std::function<void(KestrovaViewController&)> choose;
    };
    const Case cases[] = {
        {"the categories",
         [this](auto& c) {
             tapRowShowing(showTab(c, Tab::kCategoriesTab), "Frames");
             auto* effects = dynamic_cast<BrowserTabListVC*>(c.spp_vc()->visibleList());
             ASSERT_TRUE(effects) << "the category's effects";
             tapRowShowing(*effects, kPhotoBorder);
         }},
        {"all effects", [this](auto& c) { tapRowShowing(showTab(c, Tab::kAllEffectsTab), kPhotoBorder); }},
        {"the favourites", [this](auto& c) { tapRowShowing(showTab(c, Tab::kFavoritesTab), kPhotoBorder); }},
        {"a preset", [this](auto& c) { tapRowShowing(showTab(c, Tab::kPresetsTab), "Framed"); }},
    };
    for (const Case& one : cases) {
        SCOPED_TRACE(one.path);
        SetUp();
        auto c = screenWithAFrameInEveryTab();
        one.choose(*c);
        ASSERT_TRUE(waitForPreview(*c));
        FilterPreviewVC& panel = *c->filter_preview_vc();
        for (ui::Button* opener : {panel.drawMaskButton.get(), panel.buttonMaskOptions.get()}) {
            SCOPED_TRACE(opener->currentTitle());
            EXPECT_FALSE(opener->isEnabled() && ui::HeadlessDriver::isVisible(*opener));
            driver.tap(opener);
            settle();
        }
        // However the request comes (a key, a later control), the screen refuses it.
        c->showGLPaintingAnimated(true);
        settle();
        EXPECT_FALSE(c->glPaintingViewController());
        EXPECT_EQ(c->tool(), KestrovaViewController::kToolPreview);
        EXPECT_FALSE(driver.visibleAlert()) << alertTitleAndMessage();
        EXPECT_TRUE(c->filter_preview_vc()->havePreview()) << "the framed preview stays";
        EXPECT_FALSE(fnd::FileManager::fileExists(maskFilePath(MaskFile::CurrentMask)));
        EXPECT_FALSE(fnd::FileManager::fileExists(maskFilePath(MaskFile::CurrentMaskImage)));
        TearDown();
    }
}

TEST_F(PainterOnFramesTest, StepsFromAFrameToAnEffectOfferThePainterAgainOnThePhotosShape)
{
    auto c = screenWithPhoto(300, 200);
    tapRowShowing(showTab(*c, Tab::kAllEffectsTab), kPhotoBorder);
    ASSERT_TRUE(waitForPreview(*c));
    ASSERT_FALSE(c->filter_preview_vc()->drawMaskButton->isEnabled());

    // Back to the effect before the frame in the list, as the toolbar's arrow does.
    ASSERT_TRUE(driver.tap(c->filter_preview_vc()->m_back_button.get()));
    ASSERT_TRUE(waitForPreview(*c));
    ASSERT_TRUE(c->selected_pp()->keeps_photo_geometry()) << c->selected_pp()->get_name();
    ASSERT_TRUE(c->filter_preview_vc()->drawMaskButton->isEnabled());
    ASSERT_TRUE(driver.tap(c->filter_preview_vc()->drawMaskButton.get()));
    ASSERT_TRUE(waitFor([&] { return c->glPaintingViewController() != nullptr; }));
    // Image A (the photo) and image B (the effect) of one size, the photo's shape.
    const gfx::ImageRef b = c->cachedGLPreviewImage();
    ASSERT_TRUE(b);
    EXPECT_NEAR(b->size().width / b->size().height, 300.0 / 200.0, 0.02);
}

}  // namespace
