// Sharing a preset as a code and loading one from a code on the main screen,
// against an FTP server on the loopback: the activity panel and its
// progress, the share screen, and the received preset's picture.

#include "PresetScreenTest.h"

#include "Select-PP-Categories-Presets/CustomPresetsManager.h"
#include "Select-PP-Categories-Presets/PresetCodeFile.h"
#include "Select-PP-Categories-Presets/PresetsShareViewController.h"
#include "Select-PP-Categories-Presets/VTCURLHandle.h"

#include "Select-PP-Categories-Presets/PresetTransferTestSupport.h"
#include "ShareManager/ShareTestNetwork.h"
#include "support/LogCapture.h"
#include "support/ScopedFileHooks.h"

#include "uikit/ProgressView.h"

#include "foundation/NotificationCenter.h"
#include "foundation/PropertyList.h"

#include <curl/curl.h>

#include <cerrno>

namespace {

using kestrova_test::makePreset;
using kestrova_test::manager;
using kestrova_test::PresetScreenTest;
using testing_support::FTPServer;

class PresetCodesTest : public PresetScreenTest {
protected:
    void SetUp() override
    {
        PresetScreenTest::SetUp();
        server = FTPServer::start({"locked"});
        presets_test::usePresetAccount(*server, server->rootURL());
    }
    void TearDown() override
    {
        testing_support::writeSettingsFile("");
        PresetScreenTest::TearDown();
    }
    std::string panelCaption(KestrovaViewController& c) const
    {
        return c.lblPresetActivityIndicatorText() ? c.lblPresetActivityIndicatorText()->text() : "<no panel>";
    }
    void letFadesEnd()
    {
        driver.advance(1);
        settle();
    }
    // Puts the preset's file on the server under its code.
    std::string putOnServer(const CustomPreset& preset)
    {
        const fnd::Data bytes =
            *fnd::PropertyList::dataWithPropertyList(PresetCodeFile::dictionaryForPreset(preset, "2.1.0"));
        const std::string code = PresetCodeFile::codeForBytes(bytes);
        EXPECT_TRUE(fnd::FileManager::writeFileAtomically(server->root + "/" + code, bytes));
        return code;
    }
    void typeCodeAndLoad(KestrovaViewController& c, const std::string& code)
    {
        c.showPresetsLoadViewController();
        c.presetsLoadViewController()->tfPresetCode()->setText(code);
        ASSERT_TRUE(tapTitled("Load"));
    }

    share_test::TestNetwork network;
    presets_test::BundleVersion version{"2.1.0"};
    std::unique_ptr<FTPServer> server;
};

TEST_F(PresetCodesTest, SharingShowsTheUploadThenPresentsTheCode)
{
    auto c = showMainScreen();
    c->beginPresetSharingWithCode(makePreset("Warm", {{"Sepia"}}));
    EXPECT_EQ(panelCaption(*c), "Uploading preset...");
    EXPECT_EQ(c->presetProgressLabel()->text(), "Preparing...");
    EXPECT_EQ(c->presetUploadingActivityView()->superview(), c->view().get());

    fnd::NotificationCenter::defaultCenter().post(
        fnd::Notification(std::string(kPresetSharingProgressChangedNotification), fnd::Value(int64_t(40))));
    EXPECT_EQ(c->presetProgressLabel()->text(), "Completed - 40 %");
    EXPECT_FLOAT_EQ(c->presetProgressBar()->progress(), 0.4f);

    ASSERT_TRUE(waitFor([&] { return c->presentedViewController() != nullptr; }));
    ASSERT_EQ(c->presentedViewController(), c->presetShareVC());
    EXPECT_EQ(c->presetShareVC()->modalTransitionStyle(), ui::ModalTransitionStyle::CrossDissolve);
    EXPECT_EQ(c->presetShareVC()->modalPresentationStyle(), ui::ModalPresentationStyle::CurrentContext);
    const std::vector<std::string> files = presets_test::serverFiles(*server);
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(c->presetShareVC()->tfPresetCode()->text(), files[0]);
    letFadesEnd();
    EXPECT_EQ(c->presetUploadingActivityView()->superview(), nullptr) << "removed when its fade ends";

    const std::weak_ptr<PresetsShareViewController> shareScreen = c->presetShareVC();
    ASSERT_TRUE(tapTitled("Cancel"));
    letFadesEnd();
    EXPECT_EQ(c->presentedViewController(), nullptr);
    EXPECT_FALSE(c->presetShareVC());
    EXPECT_TRUE(shareScreen.expired()) << "the closed share screen is released";
}

TEST_F(PresetCodesTest, AFailedUploadSaysSo)
{
    presets_test::usePresetAccount(*server, server->rootURL() + "locked/");
    auto c = showMainScreen();
    c->beginPresetSharingWithCode(makePreset("Warm", {{"Sepia"}}));
    ASSERT_TRUE(waitFor([&] { return driver.visibleAlert() != nullptr; }));
    EXPECT_EQ(alertTitleAndMessage(), "Error / Preset Share Code Generation Failed");
    letFadesEnd();
    EXPECT_EQ(c->presentedViewController(), nullptr);
    EXPECT_EQ(c->presetUploadingActivityView()->superview(), nullptr);
}

TEST_F(PresetCodesTest, ALoadedPresetIsListedThenGetsItsPicture)
{
    auto c = showMainScreen();
    const std::string code = putOnServer(*makePreset("Shared", {{"Sepia"}, {"Invert Image", 2.0f}, {"Sepia"}}));
    testing_support::LogCapture log;
    // What the panel and the list show whenever a step reports progress.
    struct Seen {
        std::string caption;
        size_t listed;
        bool saved, pictured;
        float bar;
    };
    std::vector<Seen> seen;
    auto progress = fnd::NotificationCenter::defaultCenter().observe(
        kPostProcessProgressChangedNotification, nullptr, [&](const fnd::Notification&) {
            const auto listed = manager().presetsCount();
            const auto file = fnd::FileManager::readFile(libraryPath(std::string(kCustomPresetsFileName)));
            seen.push_back({panelCaption(*c), listed,
                            file && std::string(file->begin(), file->end()).find("Shared") != std::string::npos,
                            listed && manager().presetWithIndex(0)->previewImageName().has_value(),
                            c->presetProgressBar()->progress()});
        });
    bool screenHeldAtPicture = false;
    auto picture = fnd::NotificationCenter::defaultCenter().observe(
        kCustomPresetImageDidChangeNotification, nullptr,
        [&](const fnd::Notification&) { screenHeldAtPicture = c->presetsLoadViewController() != nullptr; });
    typeCodeAndLoad(*c, code);
    EXPECT_EQ(panelCaption(*c), "Downloading preset...");
    ASSERT_TRUE(waitFor([&] { return !c->presetsLoadViewController(); }));
    letFadesEnd();

    EXPECT_TRUE(log.contains("RECIEVED PRESET: Shared")) << log.text();
    ASSERT_FALSE(seen.empty());
    float last = 0;
    for (const Seen& s : seen) {
        EXPECT_EQ(s.caption, "Generating Preview...");
        EXPECT_EQ(s.listed, 1u) << "listed before its picture exists";
        EXPECT_TRUE(s.saved) << "and saved";
        EXPECT_FALSE(s.pictured);
        EXPECT_GE(s.bar, last) << "the bar runs once from 0 to 1";
        last = s.bar;
    }
    EXPECT_GT(last, 0.66f);
    EXPECT_TRUE(screenHeldAtPicture) << "the load screen goes once the picture is stored";
    CustomPresetsManager::resetSharedForTesting();
    ASSERT_EQ(manager().presetsCount(), 1u);
    EXPECT_TRUE(manager().presetWithIndex(0)->previewImage());
    EXPECT_EQ(c->presetUploadingActivityView()->superview(), nullptr);
    EXPECT_EQ(c->presetProgressLabel()->text(), "Preparing...");
}

TEST_F(PresetCodesTest, ALoadedPresetWhosePictureCannotBeStoredIsStillListedAndTheLoadEnds)
{
    auto c = showMainScreen();
    const std::string code = putOnServer(*makePreset("Shared", {{"Sepia"}}));
    testing_support::ScopedAtomicWriteHook full([](auto stage, const std::string& path) {
        return stage == fnd::FileManager::AtomicWriteStage::Write && path.ends_with(".jpg") ? ENOSPC : 0;
    });
    typeCodeAndLoad(*c, code);
    ASSERT_TRUE(waitFor([&] { return !c->presetsLoadViewController(); }));
    letFadesEnd();
    EXPECT_EQ(alertTitleAndMessage(), " / Can't save the preset's picture.");
    EXPECT_EQ(c->presetUploadingActivityView()->superview(), nullptr);
    ASSERT_EQ(manager().presetsCount(), 1u);
    EXPECT_FALSE(manager().presetWithIndex(0)->previewImageName());
}

// Nothing to render, so no picture comes: the preset is listed as it came and
// the load still ends.
TEST_F(PresetCodesTest, ALoadedPresetWithNothingToRenderIsListedAndTheLoadEnds)
{
    auto c = showMainScreen();
    typeCodeAndLoad(*c, putOnServer(*makePreset("Plain", {})));
    ASSERT_TRUE(waitFor([&] { return !c->presetsLoadViewController(); }));
    letFadesEnd();
    EXPECT_FALSE(driver.visibleAlert());
    EXPECT_EQ(c->presetUploadingActivityView()->superview(), nullptr);
    ASSERT_EQ(manager().presetsCount(), 1u);
    EXPECT_FALSE(manager().presetWithIndex(0)->previewImageName());
}

TEST_F(PresetCodesTest, ATransferFailureClosesTheLoadScreenWithLibcurlsText)
{
    auto c = showMainScreen();
    server.reset();
    typeCodeAndLoad(*c, "ABC");
    ASSERT_TRUE(waitFor([&] { return driver.visibleAlert() != nullptr; }));
    EXPECT_EQ(alertTitleAndMessage(), std::string("Error / ") + curl_easy_strerror(CURLE_COULDNT_CONNECT));
    letFadesEnd();
    EXPECT_FALSE(c->presetsLoadViewController());
    EXPECT_EQ(c->presetUploadingActivityView()->superview(), nullptr);
    EXPECT_EQ(manager().presetsCount(), 0u);
}

}  // namespace
