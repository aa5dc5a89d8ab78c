// A session on the headless front end from a photo in the pictures folder
// to a preset shared and loaded back, and a restart that finds it all again.

#include "PresetScreenTest.h"

#include "Select-PP-Categories-Presets/CustomPresetsManager.h"

#include "Select-PP-Categories-Presets/PresetTransferTestSupport.h"
#include "ShareManager/ShareTestNetwork.h"

#include "services/LibraryPick.h"

#include "graphics/ImageCodec.h"

namespace {

using kestrova_test::argbBytes;
using kestrova_test::manager;
using kestrova_test::photo;
using kestrova_test::PresetScreenTest;
using testing_support::FTPServer;

class PresetEndToEndTest : public PresetScreenTest {
protected:
    void TearDown() override
    {
        testing_support::writeSettingsFile("");
        PresetScreenTest::TearDown();
    }
    void letTimePass(double seconds)
    {
        driver.advance(seconds);
        settle();
    }
};

TEST_F(PresetEndToEndTest, APhotosLookIsSavedSharedLoadedBackAndFoundAfterARestart)
{
    share_test::TestNetwork network;
    presets_test::BundleVersion version{"2.1.0"};
    auto server = FTPServer::start();
    presets_test::usePresetAccount(*server, server->rootURL());

    auto c = showMainScreen();
    const std::string picture = fnd::Paths::appendingPathComponent(c->picker()->libraryRoot(), "holiday.jpg");
    ASSERT_TRUE(fnd::FileManager::createDirectory(c->picker()->libraryRoot(), true));
    ASSERT_TRUE(gfx::writeImageFile(picture, *photo(3000, 2000)->bitmap(), gfx::ImageType::JPEG, 0.9f));
    c->on_btn_import_from_library();
    c->imagePickerController(*c->picker(), svc::libraryPickInfo(c->picker()->libraryRoot(), picture));
    // The picked file decodes off the main thread.
    ASSERT_TRUE(waitFor([&] { return c->selected_image() != nullptr; }));
    EXPECT_TRUE(snapshotExists(0));

    auto invert = c->get_pp_with_name("Invert Image");
    c->on_selected_pp(invert);
    invert->param_1()->setValue(2.0f);
    c->on_filter_preview_param_did_change(*c->filter_preview_vc());
    ASSERT_TRUE(waitForPreview(*c));
    c->on_filter_preview_apply(*c->filter_preview_vc());
    ASSERT_TRUE(waitFor([&] { return snapshotExists(1); }));
    letTimePass(1);
    EXPECT_EQ(manager().maxIndexKeyOfUsedEffect(), 1u);

    c->on_btn_undo();
    letTimePass(0.5);
    EXPECT_EQ(c->cur_undo_img(), 0);
    c->on_btn_redo();
    letTimePass(0.5);
    EXPECT_EQ(c->cur_undo_img(), 1);

    c->createNewPreset();
    auto editor = c->editPresetViewController();
    ASSERT_TRUE(editor);
    editor->presetNameTextField()->setText("My look");
    editor->okButtonClick();
    ASSERT_TRUE(waitFor([&] { return !editor->progressView() || editor->progressView()->alpha() == 0; }));
    letTimePass(1);
    ASSERT_EQ(manager().presetsCount(), 1u);
    auto mine = manager().presetWithIndex(0);
    EXPECT_EQ(*mine->name(), "My look");
    ASSERT_TRUE(mine->previewImage());

    c->beginPresetSharingWithCode(mine);
    ASSERT_TRUE(waitFor([&] { return c->presentedViewController() != nullptr; }));
    const std::string code = c->presetShareVC()->tfPresetCode()->text();
    EXPECT_EQ(presets_test::serverFiles(*server), std::vector<std::string>{code});
    c->presetsShareViewControllerDidPressCancel(*c->presetShareVC());
    letTimePass(1);

    c->showPresetsLoadViewController();
    c->presetsLoadViewController()->tfPresetCode()->setText(code);
    c->presetsLoadViewController()->btnLoadPresetTouch();
    ASSERT_TRUE(waitFor([&] { return !c->presetsLoadViewController(); })) << alertTitleAndMessage();
    letTimePass(1);
    ASSERT_EQ(manager().presetsCount(), 2u);
    EXPECT_TRUE(manager().presetWithIndex(1)->previewImage());

    // A restart with the same home.
    const gfx::ImageRef stored = *gfx::Image::decodeFile(KestrovaViewController::undo_get_image_path(1));
    fnd::UserDefaults::resetStandardForTesting();
    CustomPresetsManager::resetSharedForTesting();
    c = showMainScreen();
    ASSERT_TRUE(c->selected_image());
    EXPECT_EQ(argbBytes(c->selected_image()), argbBytes(stored));
    ASSERT_EQ(manager().presetsCount(), 2u);
    EXPECT_EQ(*manager().presetWithIndex(0)->name(), "My look");
    for (size_t n = 0; n < 2; ++n)
        EXPECT_TRUE(manager().presetWithIndex(n)->previewImage()) << n;
    EXPECT_EQ(manager().maxIndexKeyOfUsedEffect(), 1u);
}

}  // namespace
