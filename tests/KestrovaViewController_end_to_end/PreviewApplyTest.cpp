// Trying an effect on the main screen and applying it at full size: the
// preview toolbar, the renders on the worker, the progress overlay, the
// result with its history entry and snapshot, cancel, failure, and ends of
// runs that were given up.

#include "MainScreenTest.h"

#include "GLPaintingViewController/Shared/MaskFiles.h"
#include "ImageEditorViewController/FilterPreviewVC.h"
#include "Select-PP-Categories-Presets/CustomPreset.h"
#include "Select-PP-Categories-Presets/SelectPostProcessVCTabList.h"

#include "uikit/Button.h"
#include "uikit/ProgressView.h"

#include "AmazingFacts/MessagesDB.h"
#include "graphics/Text.h"

#include "foundation/Bundle.h"
#include "foundation/NotificationCenter.h"
#include "foundation/RunLoop.h"

#include <filesystem>
#include <optional>

namespace {

using kestrova_test::argbBytes;
using kestrova_test::MainScreenTest;
using kestrova_test::photo;

constexpr std::string_view kInvert = "Invert Image";
constexpr std::string_view kInvertSavedKey = "Invert_ImagePostProcessParam_1";

class PreviewApplyTest : public MainScreenTest {
protected:
    std::shared_ptr<KestrovaViewController> screenWithPhoto()
    {
        auto controller = showMainScreen();
        loadPhoto(*controller, 120, 80);
        return controller;
    }
    static gfx::ImageRef enginePreview(const std::shared_ptr<PostProcess>& effect, const gfx::ImageRef& source)
    {
        auto outcome = PostProcessCatalogue::run(effect, source, true);
        PostProcess::global_clean();
        return outcome.image;
    }
    static gfx::ImageRef engineFullRun(const std::shared_ptr<PostProcess>& effect, const gfx::ImageRef& source)
    {
        auto outcome = PostProcessCatalogue::run(effect, source, false);
        PostProcess::global_clean();
        return outcome.image;
    }
};

TEST_F(PreviewApplyTest, ChoosingAnEffectOpensTheToolbarAndShowsTheEnginesPreview)
{
    defaults().setDouble(1.7, kInvertSavedKey);
    auto c = screenWithPhoto();
    const gfx::ImageRef working = c->selected_image();
    auto invert = c->get_pp_with_name(kInvert);
    ASSERT_TRUE(invert);

    c->on_selected_pp(invert);
    EXPECT_EQ(c->tool(), KestrovaViewController::kToolPreview);
    ASSERT_TRUE(c->filter_preview_vc());
    EXPECT_EQ(c->filter_preview_vc()->title(), kInvert);
    EXPECT_EQ(c->filter_preview_vc()->categoryName(), "Color Fantasy");
    EXPECT_EQ(c->filter_preview_vc()->view()->superview(), c->view().get());
    EXPECT_TRUE(defaults().objectForKey(kInvertSavedKey).isNull()) << "a browser choice starts from the defaults";
    EXPECT_FLOAT_EQ(invert->param_1()->value(), 1.0f);
    EXPECT_EQ(c->waiting_view_()->superview(), c->v_result().get()) << "only the image area waits";

    ASSERT_TRUE(waitForPreview(*c));
    EXPECT_EQ(c->waiting_view_()->superview(), nullptr);
    EXPECT_EQ(argbBytes(c->iv()->image()), argbBytes(enginePreview(invert, working)));
    EXPECT_EQ(c->selected_image(), working);
    EXPECT_FALSE(c->progress_alert()) << "a preview is silent";
}

TEST_F(PreviewApplyTest, ASliderReleaseRendersAgainAndApplyInstallsTheFullRun)
{
    auto c = screenWithPhoto();
    const gfx::ImageRef working = c->selected_image();
    auto invert = c->get_pp_with_name(kInvert);
    c->on_selected_pp(invert);
    ASSERT_TRUE(waitForPreview(*c));

    invert->param_1()->setValue(2.0f);
    c->on_filter_preview_param_did_change(*c->filter_preview_vc());
    EXPECT_FALSE(c->filter_preview_vc()->havePreview());
    ASSERT_TRUE(waitForPreview(*c));
    const gfx::ImageRef expectedFull = engineFullRun(invert, working);
    EXPECT_EQ(argbBytes(c->iv()->image()), argbBytes(enginePreview(invert, working)));

    fnd::Value deselect;
    auto observation =
        fnd::NotificationCenter::defaultCenter().observe(kPostProcessesPresetsCellNeedDeselectAll, nullptr,
                                                         [&](const fnd::Notification& n) { deselect = n.userInfo(); });
    std::vector<float> shownProgress;
    auto progress = fnd::NotificationCenter::defaultCenter().observe(
        kPostProcessProgressChangedNotification, nullptr,
        [&](const fnd::Notification&) { shownProgress.push_back(c->progress_bar()->progress()); });

    c->on_filter_preview_apply(*c->filter_preview_vc());
    ASSERT_TRUE(c->progress_alert());
    EXPECT_EQ(c->progress_alert()->frame(), ui::Rect(0, 0, 1024, 768));
    EXPECT_EQ(c->progress_alert()->superview(), c->view().get());
    ASSERT_EQ(c->progress_alert()->subviews().size(), 1u);
    EXPECT_EQ(c->progress_alert()->subviews()[0]->center(), ui::Point(512, 384));
    EXPECT_EQ(c->progress_label()->text(), "Preparing...");
    EXPECT_TRUE(viewTitled("Processing Image..."));
    EXPECT_FALSE(c->progress_facts()) << "the facts option is off";

    ASSERT_TRUE(waitFor([&] { return c->tool() == KestrovaViewController::kToolNone; }));
    EXPECT_EQ(argbBytes(c->selected_image()), argbBytes(expectedFull));
    EXPECT_TRUE(std::is_sorted(shownProgress.begin(), shownProgress.end()));
    EXPECT_EQ(c->progress_label()->text(), "Completed - 100 %");
    EXPECT_FLOAT_EQ(c->progress_bar()->progress(), 1.0f);
    const auto& history = CustomPresetsManager::sharedCustomPresetsManager().currentPPDictionary();
    ASSERT_TRUE(history.count(1));
    const fnd::Value& entry = std::get<fnd::Value>(history.at(1));
    EXPECT_EQ(entry.find(kCustomPresetEffectNameKey)->string(), kInvert);
    EXPECT_DOUBLE_EQ(entry.find(kCustomPresetParam1NumberValueKey)->doubleValue(), 2.0);
    EXPECT_DOUBLE_EQ(defaults().doubleForKey(kInvertSavedKey), 2.0);
    EXPECT_TRUE(snapshotExists(1));
    EXPECT_FALSE(c->filter_preview_vc());
    ASSERT_TRUE(deselect.find(kPostProcessNeedReloadTableView));
    EXPECT_TRUE(deselect.find(kPostProcessNeedReloadTableView)->boolValue());

    driver.advance(0.35);
    settle();
    EXPECT_FALSE(c->progress_alert()) << "the overlay goes when its fade ends";
}

TEST_F(PreviewApplyTest, ApplyWithoutAnEffectOrImageAsksForThemFirst)
{
    auto c = showMainScreen();
    c->on_btn_do_pp();
    EXPECT_EQ(alertMessage(), "Please, select image and filter first. ");
    EXPECT_FALSE(c->progress_alert());
}

TEST_F(PreviewApplyTest, CancellingAnApplyKeepsEverythingAndRendersThePreviewAgain)
{
    auto c = screenWithPhoto();
    const std::vector<uint8_t> before = argbBytes(c->selected_image());
    const auto historyBefore = CustomPresetsManager::sharedCustomPresetsManager().maxIndexKeyOfUsedEffect();
    c->on_selected_pp(c->get_pp_with_name(kInvert));
    // Apply before the preview has appeared: that render is given up.
    c->on_filter_preview_apply(*c->filter_preview_vc());
    c->cancelProgressButtonEvent(nullptr);
    ASSERT_TRUE(waitForPreview(*c));
    driver.advance(1);
    settle();
    EXPECT_EQ(argbBytes(c->selected_image()), before);
    EXPECT_FALSE(snapshotExists(1));
    EXPECT_EQ(CustomPresetsManager::sharedCustomPresetsManager().maxIndexKeyOfUsedEffect(), historyBefore);
    EXPECT_EQ(c->tool(), KestrovaViewController::kToolPreview);
    EXPECT_FLOAT_EQ(c->progress_alert()->alpha(), 0.0f);
}

TEST_F(PreviewApplyTest, TheFactsLineChangesOnlyAfterTwelveSecondsAndNotNearTheEnd)
{
    auto c = screenWithPhoto();
    auto progressOf = [](const char* percent) {
        return fnd::Notification(std::string(kPostProcessProgressChangedNotification), fnd::Value(percent));
    };
    defaults().setBool(true, OptionsViewControllerAmazingFactsKey);
    c->reload_options();
    c->create_progress_alert();
    ASSERT_TRUE(c->progress_facts());
    EXPECT_EQ(c->progress_facts()->text().rfind("Amazing Fact:\n\n", 0), 0u);
    c->progress_facts()->setText("shown");

    driver.advance(12);
    c->update_progress(progressOf("50.000000"));
    EXPECT_EQ(c->progress_facts()->text(), "shown") << "not after exactly 12 s";
    driver.advance(0.5);
    c->update_progress(progressOf("85.000000"));
    EXPECT_EQ(c->progress_facts()->text(), "shown") << "not once the bar reached 0.85";
    EXPECT_EQ(c->progress_label()->text(), "Completed - 85 %");
    c->update_progress(progressOf("60.000000"));
    EXPECT_EQ(c->progress_facts()->text().rfind("Amazing Fact:\n\n", 0), 0u);

    defaults().setBool(false, OptionsViewControllerAmazingFactsKey);
    c->reload_options();
    c->create_progress_alert();
    EXPECT_FALSE(c->progress_facts());
    EXPECT_EQ(c->progress_alert()->subviews()[0]->frame().size, gfx::Image::named("progress_small_back.png")->size());
}

// Every text of the overlay is laid out whole in its frame, with the facts
// on (the default) and off: one-line texts are measured against their
// frame's width, every fact of the list against the facts label's room.
TEST_F(PreviewApplyTest, TheOverlaysTextsFitTheirFrames)
{
    auto c = screenWithPhoto();
    const auto fitsOneLine = [](const ui::Label& label) {
        return gfx::sizeWithFont(label.text(), label.font()).width <= label.bounds().width();
    };
    for (bool facts : {true, false}) {
        SCOPED_TRACE(facts ? "with the facts" : "without the facts");
        defaults().setBool(facts, OptionsViewControllerAmazingFactsKey);
        c->reload_options();
        c->view()->addSubview(c->create_progress_alert());
        c->progress_label()->setText("Completed - 100 %");
        settle();
        screenshot(facts ? "facts" : "small");
        ui::View& box = *c->progress_alert()->subviews()[0];
        EXPECT_EQ(box.center(), ui::Point(512, 384));

        auto* title = dynamic_cast<ui::Label*>(viewTitled("Processing Image..."));
        ASSERT_TRUE(title);
        EXPECT_TRUE(fitsOneLine(*title)) << "title " << title->bounds().width();
        EXPECT_TRUE(fitsOneLine(*c->progress_label())) << "progress " << c->progress_label()->bounds().width();

        ui::Button* cancel = nullptr;
        for (const auto& child : box.subviews())
            if (auto* button = dynamic_cast<ui::Button*>(child.get()))
                cancel = button;
        ASSERT_TRUE(cancel);
        EXPECT_EQ(cancel->currentTitle(), "Cancel") << "the pill says what it does";
        EXPECT_LE(gfx::sizeWithFont("Cancel", cancel->titleLabel()->font()).width, cancel->bounds().width());
        // Everything lies in the box, and the button under whatever is above it.
        for (const auto& child : box.subviews()) {
            EXPECT_TRUE(box.bounds().contains(child->frame()));
            if (child.get() != cancel) {
                EXPECT_LE(child->frame().maxY(), cancel->frame().minY());
            }
        }

        if (!facts) {
            EXPECT_FALSE(c->progress_facts());
            continue;
        }
        ui::Label& fact = *c->progress_facts();
        MessagesDB all([next = uint32_t(0)]() mutable { return next++; });
        all.load_nf(MessagesDB::kResourceName);
        ASSERT_GT(all.get_num_messages(), 1u);
        for (size_t k = 0; k + 1 < all.get_num_messages(); ++k) {
            const auto message = all.get_random_message();
            ASSERT_TRUE(message);
            const std::string text = "Amazing Fact:\n\n" + message->m_msg;
            const ui::Size laidOut = gfx::sizeWithFont(text, fact.font(), ui::Size(fact.bounds().width(), 1e6f),
                                                       gfx::LineBreakMode::WordWrap);
            EXPECT_LE(laidOut.height, fact.bounds().height()) << message->m_msg;
            EXPECT_LE(laidOut.height, fact.font().lineHeight() * ui::Float(fact.numberOfLines())) << message->m_msg;
        }
    }
}

TEST_F(PreviewApplyTest, TheOverlaysCancelButtonStopsTheApply)
{
    auto c = screenWithPhoto();
    const std::vector<uint8_t> before = argbBytes(c->selected_image());
    c->on_selected_pp(c->get_pp_with_name(kInvert));
    ASSERT_TRUE(waitForPreview(*c));
    // No turn of the loop before the tap: however fast the run, its end
    // cannot be handled first.
    c->on_filter_preview_apply(*c->filter_preview_vc());
    ui::View* box = c->progress_alert()->subviews()[0].get();
    ui::Button* cancel = nullptr;
    for (const auto& child : box->subviews())
        if (auto* button = dynamic_cast<ui::Button*>(child.get()))
            cancel = button;
    ASSERT_TRUE(cancel);
    driver.tap(driver.centerOf(*cancel));
    driver.advance(1);
    settle();
    EXPECT_FLOAT_EQ(c->progress_alert()->alpha(), 0.0f);
    EXPECT_EQ(argbBytes(c->selected_image()), before);
    EXPECT_FALSE(snapshotExists(1));
}

TEST_F(PreviewApplyTest, AnApplyWithoutTheMasksPictureAppliesUnblendedAndTurnsTheSwitchOff)
{
    auto c = screenWithPhoto();
    const gfx::ImageRef working = c->selected_image();
    auto invert = c->get_pp_with_name(kInvert);
    const gfx::ImageRef expectedFull = engineFullRun(invert, working);
    defaults().setBool(true, kMaskEnabledKey);
    c->on_selected_pp(invert);
    // Applied while its preview still renders: the waiting view goes too.
    c->on_filter_preview_apply(*c->filter_preview_vc());
    ASSERT_TRUE(waitFor([&] { return c->tool() == KestrovaViewController::kToolNone; }));
    EXPECT_EQ(argbBytes(c->selected_image()), argbBytes(expectedFull));
    EXPECT_FALSE(defaults().boolForKey(kMaskEnabledKey)) << "the switch shows what applied";
    EXPECT_EQ(c->waiting_view_()->superview(), nullptr);
    EXPECT_TRUE(snapshotExists(1));
}

TEST_F(PreviewApplyTest, AFailedApplyKeepsTheWorkingImageAndWritesNothing)
{
    auto c = screenWithPhoto();
    const std::vector<uint8_t> before = argbBytes(c->selected_image());
    auto frame = c->get_pp_with_name("Classic Frame 14");
    ASSERT_TRUE(frame);
    // A bundle without the frame's pieces: the effect can make nothing.
    const std::filesystem::path empty =
        std::filesystem::path(fnd::Paths::temporaryDirectory()) / "bundle-without-frames";
    std::filesystem::create_directories(empty);
    fnd::Bundle::main().setResourceRoots({empty.string()});

    c->on_selected_pp(frame);
    ASSERT_TRUE(waitFor([&] { return c->waiting_view_()->superview() == nullptr; }));
    EXPECT_FALSE(c->filter_preview_vc()->havePreview()) << "a failed preview shows nothing new";
    c->on_filter_preview_apply(*c->filter_preview_vc());
    ASSERT_TRUE(waitFor([&] { return !alertMessage().empty(); }));
    fnd::Bundle::main().setResourceRoots({});

    EXPECT_EQ(alertMessage(), "Can't apply this effect.");
    EXPECT_EQ(driver.visibleAlert()->title(), "");
    EXPECT_EQ(argbBytes(c->selected_image()), before);
    EXPECT_FALSE(snapshotExists(1));
    EXPECT_EQ(CustomPresetsManager::sharedCustomPresetsManager().currentPPDictionary().count(1), 0u);
}

TEST_F(PreviewApplyTest, ALateEndOfAnAbandonedPreviewChangesNothing)
{
    auto c = screenWithPhoto();
    auto invert = c->get_pp_with_name(kInvert);
    c->on_selected_pp(invert);
    ASSERT_TRUE(waitForPreview(*c));
    const gfx::ImageRef shown = c->iv()->image();

    // The same effect renders again, and an end that belongs to no current
    // run arrives first; then the effect is switched and its end arrives late.
    c->on_filter_preview_param_did_change(*c->filter_preview_vc());
    fnd::Notification stale(std::string(kPostProcessEndProcessNotification), static_cast<const void*>(invert.get()));
    stale.setUserObject<const gfx::Image>(std::string(kPostProcessResultImageKey), photo(7, 7));
    c->reloadPreviewWithPP(c->get_pp_with_name("Sepia"));
    fnd::NotificationCenter::defaultCenter().postOnMainThread(stale);
    ASSERT_TRUE(waitForPreview(*c));
    settle();
    EXPECT_NE(c->iv()->image()->pixelWidth(), 7);
    EXPECT_NE(c->iv()->image(), shown);
    EXPECT_EQ(c->selected_pp(), c->get_pp_with_name("Sepia"));
}

class PreviewBrowsingTest : public PreviewApplyTest {};

TEST_F(PreviewBrowsingTest, BackAndForwardFollowThePickedList)
{
    auto c = screenWithPhoto();
    auto first = c->get_pp_with_name("Sepia");
    auto middle = c->get_pp_with_name(kInvert);
    auto last = c->get_pp_with_name("Classic Frame 14");
    auto outside = c->get_pp_with_name("Explosion");
    c->on_selected_pp(middle);
    ASSERT_TRUE(waitForPreview(*c));
    FilterPreviewVC& panel = *c->filter_preview_vc();

    struct Case {
        KestrovaViewController::Effects list;
        std::shared_ptr<PostProcess> selected;
        bool back, forward;
    };
    const std::vector<Case> cases = {
        {{}, middle, false, false},
        {{middle}, middle, false, false},
        {{first, middle, last}, first, false, true},
        {{first, middle, last}, middle, true, true},
        {{first, middle, last}, last, true, false},
        {{first, middle, last}, outside, false, false},
    };
    for (const Case& test : cases) {
        c->setSpp_vc_pp_list(test.list);
        c->reloadPreviewWithPP(test.selected);
        SCOPED_TRACE(std::to_string(test.list.size()) + " entries, " + test.selected->get_name());
        EXPECT_EQ(c->on_filter_preview_can_back_click(panel), test.back);
        EXPECT_EQ(c->on_filter_preview_can_forward_click(panel), test.forward);
    }
}

TEST_F(PreviewBrowsingTest, AnEffectReachedByBackKeepsItsValuesAndChoosingItAgainCloses)
{
    auto c = screenWithPhoto();
    auto sepia = c->get_pp_with_name("Sepia");
    auto invert = c->get_pp_with_name(kInvert);
    c->setSpp_vc_pp_list({sepia, invert});
    c->on_selected_pp(invert);
    ASSERT_TRUE(waitForPreview(*c));
    sepia->param_1()->setValueClamped(sepia->param_1()->min_value());
    const float kept = sepia->param_1()->value();

    c->on_filter_preview_back_clicked(*c->filter_preview_vc());
    EXPECT_EQ(c->selected_pp(), sepia);
    EXPECT_EQ(c->filter_preview_vc()->title(), "Sepia");
    ASSERT_TRUE(waitForPreview(*c));
    EXPECT_FLOAT_EQ(sepia->param_1()->value(), kept);
    // The finished preview set the arrows for the first entry.
    EXPECT_FALSE(c->filter_preview_vc()->m_back_button->isEnabled());
    EXPECT_TRUE(c->filter_preview_vc()->m_forward_button->isEnabled());
    EXPECT_TRUE(c->filter_preview_vc()->view()->superview());

    c->on_selected_pp(sepia);
    EXPECT_EQ(c->tool(), KestrovaViewController::kToolNone);
    EXPECT_FALSE(c->filter_preview_vc());
    EXPECT_EQ(c->iv()->image(), c->selected_image());
}

// The toolbar's Cancel and Apply stand where they stood whatever number of
// sliders the next effect has: after switching effects in the browser, a
// click where Apply was applies the effect now shown.
TEST_F(PreviewBrowsingTest, CancelAndApplyStayPutForEffectsWithTwoOneOrNoSliders)
{
    auto c = screenWithPhoto();
    const gfx::ImageRef before = c->selected_image();
    ASSERT_TRUE(driver.tap(driver.findByAccessibilityLabel("Categories")));
    settle();
    struct BrowsedEffect {
        const char* category;  // opened first when set, from the category list
        const char* effect;
        int sliders;
    };
    const BrowsedEffect steps[] = {
        {"Distortion", "False Mirror 1", 2},
        {nullptr, "False Mirror 2", 1},
        {"Symmetry", "Symmetry Vertical", 0},
    };
    std::optional<ui::Rect> cancelShown, applyShown;
    for (const BrowsedEffect& step : steps) {
        SCOPED_TRACE(step.effect);
        if (step.category) {
            if (c->filter_preview_vc()) {
                ui::View* back = buttonIn(*c->spp_vc()->view(), "Back");
                ASSERT_TRUE(back) << "the browser's way back to its categories";
                driver.tap(back);
                settle();
            }
            // The category list scrolls until the category shows.
            for (int drags = 0; drags < 4 && !driver.findByTitle(step.category); ++drags) {
                driver.drag({860, 560}, {860, 160});
                settle();
            }
            ASSERT_TRUE(tapTitled(step.category));
        }
        ASSERT_TRUE(tapTitled(step.effect));
        ASSERT_TRUE(waitForPreview(*c));
        FilterPreviewVC& toolbar = *c->filter_preview_vc();
        EXPECT_EQ(toolbar.title(), step.effect);
        EXPECT_EQ(!toolbar.m_first_slider->isHidden() + !toolbar.m_second_slider->isHidden(), step.sliders);
        const ui::View* cancel = buttonIn(*toolbar.view(), "Cancel");
        const ui::View* apply = buttonIn(*toolbar.view(), "Apply");
        ASSERT_TRUE(cancel && apply);
        const ui::Rect cancelNow = cancel->convertRectToView(cancel->bounds(), nullptr);
        const ui::Rect applyNow = apply->convertRectToView(apply->bounds(), nullptr);
        EXPECT_EQ(cancelNow, cancelShown.value_or(cancelNow));
        EXPECT_EQ(applyNow, applyShown.value_or(applyNow));
        cancelShown = cancelNow;
        applyShown = applyNow;
    }
    // A click where Apply first stood applies the effect shown last.
    driver.tap(ui::Point(applyShown->midX(), applyShown->midY()));
    ASSERT_TRUE(waitFor([&] { return c->tool() == KestrovaViewController::kToolNone; }));
    EXPECT_NE(c->selected_image(), before);
    EXPECT_TRUE(snapshotExists(1));
}

TEST_F(PreviewBrowsingTest, AFramePreviewsOnOneReducedCopy)
{
    auto c = showMainScreen();
    loadPhoto(*c, 1000, 700);
    auto frame = c->get_pp_with_name("Classic Frame 14");
    c->on_selected_pp(frame);
    ASSERT_TRUE(waitForPreview(*c));
    const gfx::ImageRef copy = c->img_preview_src();
    ASSERT_TRUE(copy);
    EXPECT_LE(copy->pixelWidth(), 640);
    EXPECT_LE(copy->pixelHeight(), 640);

    c->on_filter_preview_param_did_change(*c->filter_preview_vc());
    ASSERT_TRUE(waitForPreview(*c));
    EXPECT_EQ(c->img_preview_src(), copy) << "a re-render reuses the copy";
}

TEST_F(PreviewBrowsingTest, TheRandomButtonPreviewsTheSeedsPickAmongTheVisibleEffects)
{
    auto c = screenWithPhoto();
    const KestrovaViewController::Effects visible = c->get_pp_only_favorites(false);
    ASSERT_FALSE(visible.empty());
    srandom(7);
    const auto expected = visible[size_t(random()) % visible.size()];
    c->setRandomEffectSeed(7);
    c->on_btn_rnd_filter();
    EXPECT_EQ(c->selected_pp(), expected);
    EXPECT_EQ(c->tool(), KestrovaViewController::kToolPreview);
    ASSERT_TRUE(waitForPreview(*c));

    c->on_btn_undo();
    for (const auto& effect : visible)
        effect->setHidden(true);
    c->on_btn_rnd_filter();
    EXPECT_EQ(c->tool(), KestrovaViewController::kToolNone) << "nothing to pick from";
    EXPECT_FALSE(c->selected_pp());
    for (const auto& effect : visible)
        effect->setHidden(false);
}

}  // namespace
