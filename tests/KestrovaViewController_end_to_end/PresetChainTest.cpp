// Rendering a preset step by step on the main screen: on screen, at full
// size with the progress overlay, and as the preset's stored picture; and
// what a chain does with an entry it cannot run or a step that fails.

#include "PresetScreenTest.h"

#include "Select-PP-Categories-Presets/CustomPresetsManager.h"

#include "support/LogCapture.h"

#include "uikit/ProgressView.h"

#include "foundation/Bundle.h"
#include "foundation/NotificationCenter.h"

#include <filesystem>
#include <regex>

namespace {

using kestrova_test::argbBytes;
using kestrova_test::makePreset;
using kestrova_test::manager;
using kestrova_test::PresetScreenTest;
using kestrova_test::Step;

const Step kInvert2{"Invert Image", 2.0f};
const Step kSepia{"Sepia"};
const Step kFrame{"Classic Frame 14"};

class PresetChainTest : public PresetScreenTest {
protected:
    // The on-screen render of the steps as the engine makes it: the first
    // step (and one after a whole-image step) samples its source into the
    // preview buffer; a later one runs full-size on the preview-size result.
    gfx::ImageRef expectedOnScreen(KestrovaViewController& c, const std::vector<Step>& steps)
    {
        gfx::ImageRef image = c.selected_image();
        bool first = true;
        for (const Step& step : steps) {
            const bool whole = c.get_pp_with_name(step.effect)->has_custom_process_function();
            image = engineRun(c, step, image, first || whole);
            first = whole;
        }
        return image;
    }
    gfx::ImageRef expectedFullSize(KestrovaViewController& c, const std::vector<Step>& steps)
    {
        gfx::ImageRef image = c.selected_image();
        for (const Step& step : steps)
            image = engineRun(c, step, image, false);
        return image;
    }
    std::shared_ptr<CustomPreset> previewed(KestrovaViewController& c, const std::vector<Step>& steps)
    {
        auto preset = makePreset("Look", steps);
        c.on_selected_preset(preset);
        EXPECT_TRUE(waitForPreview(c));
        return preset;
    }
};

TEST_F(PresetChainTest, OnScreenPreviewsMatchTheEnginesStepByStepRenderAndGiveTheValuesBack)
{
    const std::vector<std::vector<Step>> cases = {
        {kInvert2},
        {kInvert2, kSepia},
        {kFrame, kInvert2},
        {{"Explosion", 6.0f, {}, gfx::Point(0.2f, 0.7f)}, kSepia},
    };
    auto c = screenWithPhoto();
    auto invert = c->get_pp_with_name(kInvert2.effect);
    auto explosion = c->get_pp_with_name("Explosion");
    explosion->setEffectCenter(gfx::Point(0.4f, 0.6f));
    const float ownInvert = invert->param_1()->value();
    const float ownExplosion = explosion->param_1()->value();
    for (const auto& steps : cases) {
        SCOPED_TRACE(steps.front().effect + " and " + std::to_string(steps.size() - 1) + " more");
        const gfx::ImageRef expected = expectedOnScreen(*c, steps);
        previewed(*c, steps);
        EXPECT_EQ(c->tool(), KestrovaViewController::kToolPreview);
        EXPECT_TRUE(c->filter_preview_vc()->isPresetPreview());
        EXPECT_EQ(c->filter_preview_vc()->title(), "Look");
        EXPECT_EQ(c->filter_preview_vc()->categoryName(), "Presets");
        EXPECT_EQ(argbBytes(c->iv()->image()), argbBytes(expected));
        EXPECT_EQ(c->waiting_view_()->superview(), nullptr);
        EXPECT_EQ(c->generatingIndex(), 0u);
        EXPECT_FLOAT_EQ(invert->param_1()->value(), ownInvert);
        EXPECT_FLOAT_EQ(explosion->param_1()->value(), ownExplosion);
        EXPECT_EQ(explosion->effectCenter(), gfx::Point(0.4f, 0.6f));
        c->on_btn_undo();
    }
}

TEST_F(PresetChainTest, ChoosingThePreviewedPresetAgainClosesThePreview)
{
    auto c = screenWithPhoto();
    auto preset = previewed(*c, {kSepia});
    c->on_selected_preset(preset);
    EXPECT_EQ(c->tool(), KestrovaViewController::kToolNone);
    EXPECT_FALSE(c->filter_preview_vc());
}

TEST_F(PresetChainTest, AFullSizeApplyRunsStepByStepBehindTheOverlayAndRecordsOneStep)
{
    const std::vector<Step> steps = {kInvert2, kSepia, kInvert2};
    auto c = screenWithPhoto();
    const gfx::ImageRef expected = expectedFullSize(*c, steps);
    auto preset = previewed(*c, steps);

    // Each step's own percent, and the bar it showed.
    std::vector<std::pair<unsigned, float>> shown;
    std::vector<std::string> labels;
    auto progress = fnd::NotificationCenter::defaultCenter().observe(
        kPostProcessProgressChangedNotification, nullptr, [&](const fnd::Notification&) {
            if (c->progress_bar()) {
                shown.emplace_back(c->generatingIndex(), c->progress_bar()->progress());
                labels.push_back(c->progress_label()->text());
            }
        });
    c->on_preset_preview_apply(*c->filter_preview_vc());
    ASSERT_TRUE(c->progress_alert());
    EXPECT_EQ(c->progress_label()->text(), "Preparing...");
    ASSERT_TRUE(waitFor([&] { return c->tool() == KestrovaViewController::kToolNone; }));

    EXPECT_EQ(argbBytes(c->selected_image()), argbBytes(expected));
    ASSERT_FALSE(shown.empty());
    for (const auto& [step, bar] : shown) {
        EXPECT_GE(bar, float(step) / 3 - 1e-6f) << "step " << step;
        EXPECT_LE(bar, float(step + 1) / 3 + 1e-6f) << "step " << step;
    }
    EXPECT_NE(std::find(labels.begin(), labels.end(), "Completed - 33 %"), labels.end());
    const auto& history = manager().currentPPDictionary();
    ASSERT_EQ(history.count(1), 1u);
    ASSERT_TRUE(std::holds_alternative<std::shared_ptr<CustomPreset>>(history.at(1)));
    EXPECT_EQ(std::get<std::shared_ptr<CustomPreset>>(history.at(1)), preset);
    EXPECT_EQ(manager().maxIndexKeyOfUsedEffect(), 1u);
    EXPECT_TRUE(snapshotExists(1));
    EXPECT_FALSE(snapshotExists(2));
    EXPECT_FALSE(c->filter_preview_vc());
    driver.advance(0.35);
    settle();
    EXPECT_FALSE(c->progress_alert()) << "the overlay goes when its fade ends";
}

TEST_F(PresetChainTest, ApplyWithoutAPresetOrAnImageAsksForThemFirst)
{
    auto c = showMainScreen();
    auto panel = std::make_shared<FilterPreviewVC>();
    c->on_preset_preview_apply(*panel);
    EXPECT_EQ(alertTitleAndMessage(), " / Please, select image and preset first. ");
    ui::AlertView::dismissAllWithoutCallbacks();

    c->setSelected_preset(makePreset("Look", {kSepia}));
    c->on_preset_preview_apply(*panel);
    EXPECT_EQ(alertTitleAndMessage(), " / Please, select image and preset first. ");
    EXPECT_FALSE(c->progress_alert());
}

TEST_F(PresetChainTest, AnEmptyPresetRendersNothingShowsNoOverlayAndTellsThePicturesWaiters)
{
    auto c = screenWithPhoto();
    for (const auto& empty : {makePreset("Empty", {}), makePreset("Unknown only", {{"No Such Effect"}})}) {
        c->on_selected_preset(empty);
        EXPECT_EQ(c->tool(), KestrovaViewController::kToolNone);
        EXPECT_EQ(c->waiting_view_()->superview(), nullptr);
        c->setSelected_preset(empty);
        c->on_preset_preview_apply(*std::make_shared<FilterPreviewVC>());
        settle();
        EXPECT_FALSE(c->progress_alert());
        int heard = 0;
        auto picture = fnd::NotificationCenter::defaultCenter().observe(kCustomPresetImageDidChangeNotification,
                                                                        static_cast<const void*>(empty.get()),
                                                                        [&](const fnd::Notification&) { ++heard; });
        c->generatePreviewImageForPreset(empty);
        settle();
        EXPECT_EQ(heard, 1) << "a load or an editor waiting for the picture stops waiting";
        EXPECT_FALSE(empty->previewImageName());
        EXPECT_EQ(driver.visibleAlert(), nullptr);
    }
    EXPECT_FALSE(snapshotExists(1));
}

TEST_F(PresetChainTest, AnEntryNamingNoEffectIsSkippedWithALogLine)
{
    auto c = screenWithPhoto();
    const gfx::ImageRef expected = expectedFullSize(*c, {kInvert2, kSepia});
    testing_support::LogCapture log;
    c->setSelected_preset(makePreset("Archived", {kInvert2, {"Retired Effect"}, kSepia}));
    c->on_preset_preview_apply(*std::make_shared<FilterPreviewVC>());
    ASSERT_TRUE(waitFor([&] { return snapshotExists(1); }));
    EXPECT_EQ(argbBytes(c->selected_image()), argbBytes(expected));
    EXPECT_TRUE(log.contains("Preset \"Archived\": no effect named \"Retired Effect\"; entry skipped"));
}

TEST_F(PresetChainTest, APresetsPictureKeepsTheSelectionAsItWas)
{
    for (const bool previewing : {true, false}) {
        SCOPED_TRACE(previewing ? "another preset previewed" : "none selected");
        auto c = screenWithPhoto();
        std::shared_ptr<CustomPreset> shown = previewing ? previewed(*c, {kSepia}) : nullptr;
        auto preset = makePreset("Listed", {kInvert2, kSepia});
        manager().addPreset(preset);
        c->generatePreviewImageForPreset(preset);
        EXPECT_EQ(c->selected_preset(), preset) << "selected while its steps render";
        ASSERT_TRUE(waitFor([&] { return preset->previewImageName().has_value(); }));
        settle();
        EXPECT_EQ(c->selected_preset(), shown);
        EXPECT_TRUE(std::regex_match(*preset->previewImageName(),
                                     std::regex("[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\.jpg")))
            << *preset->previewImageName();
        const gfx::ImageRef picture = preset->previewImage();
        ASSERT_TRUE(picture);
        EXPECT_EQ(picture->pixelWidth(), 188);
        EXPECT_EQ(picture->pixelHeight(), 141);
        if (previewing) {
            EXPECT_TRUE(c->filter_preview_vc()->havePreview());
        }
        CustomPresetsManager::resetSharedForTesting();
        ASSERT_EQ(manager().presetsCount(), 1u);
        EXPECT_EQ(manager().presetWithIndex(0)->previewImageName(), preset->previewImageName()) << "the list is saved";
        manager().deletePreset(manager().presetWithIndex(0));
    }
}

TEST_F(PresetChainTest, ACancelledPresetPictureTellsItsWaitersAndKeepsTheSelection)
{
    auto c = screenWithPhoto();
    auto preset = makePreset("Cancelled", {kInvert2, kSepia});
    int heard = 0;
    auto picture = fnd::NotificationCenter::defaultCenter().observe(kCustomPresetImageDidChangeNotification,
                                                                    static_cast<const void*>(preset.get()),
                                                                    [&](const fnd::Notification&) { ++heard; });
    c->generatePreviewImageForPreset(preset);
    ASSERT_EQ(c->selected_preset(), preset);
    c->cancelGeneratingPreview();
    EXPECT_EQ(heard, 1) << "a load or an editor waiting for the picture stops waiting";
    EXPECT_EQ(c->selected_preset(), nullptr);
    settle();
    EXPECT_EQ(heard, 1);
    EXPECT_FALSE(preset->previewImageName());
    EXPECT_EQ(driver.visibleAlert(), nullptr) << "a cancel is no failure";
}

// A bundle whose frames have no pieces: the frame step of a preset fails.
class PresetFailureTest : public PresetChainTest {
protected:
    void SetUp() override
    {
        PresetChainTest::SetUp();
        const std::filesystem::path folder =
            std::filesystem::path(fnd::Paths::temporaryDirectory()) / "bundle-without-frames-for-presets";
        std::filesystem::create_directories(folder);
        const std::optional<std::string> scene = fnd::Bundle::main().pathForResource("big_preview", "png");
        ASSERT_TRUE(scene) << "the bundle's sample scene";
        std::filesystem::copy_file(*scene, folder / "big_preview.png",
                                   std::filesystem::copy_options::overwrite_existing);
        fnd::Bundle::main().setResourceRoots({folder.string()});
    }
    void TearDown() override
    {
        fnd::Bundle::main().setResourceRoots({});
        PresetChainTest::TearDown();
    }
};

TEST_F(PresetFailureTest, AFailedStepStopsTheChainAndLeavesEverythingAsItWas)
{
    const std::vector<Step> steps = {kInvert2, kFrame};
    struct Case {
        int type;
        std::string alert;
    };
    const Case cases[] = {
        {KestrovaViewController::kPresetRenderFullSize, " / Can't apply this preset."},
        {KestrovaViewController::kPresetRenderOnScreen, " / Can't apply this preset."},
        {KestrovaViewController::kPresetRenderPicture, " / Can't save the preset's picture."},
    };
    auto c = screenWithPhoto();
    auto invert = c->get_pp_with_name(kInvert2.effect);
    const float own = invert->param_1()->value();
    const std::vector<uint8_t> before = argbBytes(c->selected_image());
    for (const Case& each : cases) {
        SCOPED_TRACE(each.type);
        auto preset = makePreset("Framed", steps);
        bool pictureHeard = false;
        auto picture = fnd::NotificationCenter::defaultCenter().observe(
            kCustomPresetImageDidChangeNotification, static_cast<const void*>(preset.get()),
            [&](const fnd::Notification&) { pictureHeard = true; });
        if (each.type == KestrovaViewController::kPresetRenderOnScreen) {
            c->on_selected_preset(preset);
        } else if (each.type == KestrovaViewController::kPresetRenderFullSize) {
            c->setSelected_preset(preset);
            c->on_preset_preview_apply(*std::make_shared<FilterPreviewVC>());
        } else {
            c->generatePreviewImageForPreset(preset);
        }
        ASSERT_TRUE(waitFor([&] { return driver.visibleAlert() != nullptr; }));
        driver.advance(1);
        settle();
        EXPECT_EQ(alertTitleAndMessage(), each.alert);
        EXPECT_EQ(c->generatingIndex(), 0u);
        EXPECT_FLOAT_EQ(invert->param_1()->value(), own);
        EXPECT_EQ(c->waiting_view_()->superview(), nullptr);
        if (c->progress_alert()) {
            EXPECT_FLOAT_EQ(c->progress_alert()->alpha(), 0.0f);
        }
        EXPECT_EQ(pictureHeard, each.type == KestrovaViewController::kPresetRenderPicture)
            << "only a picture's render tells its waiters it gave up";
        EXPECT_FALSE(preset->previewImageName());
        ui::AlertView::dismissAllWithoutCallbacks();
        c->setTool(KestrovaViewController::kToolNone);
        c->setSelected_preset(nullptr);
    }
    EXPECT_EQ(argbBytes(c->selected_image()), before);
    EXPECT_FALSE(snapshotExists(1));
    EXPECT_EQ(manager().currentPPDictionary().count(1), 0u);
    EXPECT_TRUE(libraryPictures().empty());
}

}  // namespace
