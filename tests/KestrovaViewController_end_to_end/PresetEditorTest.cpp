// The preset action sheet and the preset editor over the main screen:
// naming, renaming and deleting presets, and waiting for a new preset's
// picture.

#include "PresetScreenTest.h"

#include "Select-PP-Categories-Presets/CustomPresetsManager.h"

#include "support/ScopedFileHooks.h"

#include "uikit/ProgressView.h"

#include "foundation/NotificationCenter.h"

#include <cerrno>

namespace {

using kestrova_test::makePreset;
using kestrova_test::manager;
using kestrova_test::photo;
using kestrova_test::PresetScreenTest;
using kestrova_test::Step;

// The editor's owner, for the editor on its own.
class RecordingEditorOwner : public EditPresetViewControllerDelegate {
public:
    void modalViewControllerDidFinish(EditPresetViewController&) override { ++finished; }
    unsigned generatedPPPresetIndex(EditPresetViewController&) override { return index; }
    void didDeletePreset(const std::shared_ptr<CustomPreset>&, EditPresetViewController&) override { ++deleted; }
    int finished = 0, deleted = 0;
    unsigned index = 0;
};

class PresetEditorTest : public PresetScreenTest {
protected:
    // A photo with Invert applied: a preset can be made of it.
    std::shared_ptr<KestrovaViewController> screenWithAppliedEffect()
    {
        auto c = screenWithPhoto();
        c->on_selected_pp(c->get_pp_with_name("Invert Image"));
        c->on_filter_preview_apply(*c->filter_preview_vc());
        EXPECT_TRUE(waitFor([&] { return snapshotExists(1); }));
        driver.advance(1);
        settle();
        return c;
    }
    std::shared_ptr<EditPresetViewController> editorOnItsOwn(const std::shared_ptr<CustomPreset>& preset, bool editMode)
    {
        auto editor = std::make_shared<EditPresetViewController>();
        editor->setDelegate(owner);
        editor->setEditMode(editMode);
        editor->setPreset(preset);
        show(editor);
        return editor;
    }
    // Taps a button of the alert on top (the editor has buttons of the same titles).
    bool tapAlertButton(const std::string& title)
    {
        ui::AlertView* alert = driver.visibleAlert();
        ui::View* button = alert ? alert->buttonViewWithTitle(title) : nullptr;
        EXPECT_TRUE(button) << "no alert button " << title;
        if (!button)
            return false;
        driver.tap(driver.centerOf(*button));
        settle();
        return true;
    }
    // Lets the editor's closing fade end.
    void letFadesEnd()
    {
        driver.advance(1);
        settle();
    }
    std::shared_ptr<RecordingEditorOwner> owner = std::make_shared<RecordingEditorOwner>();
};

// The sheet's save with nothing applied says why nothing can be saved, as
// the empty list's hint does, instead of doing nothing.
TEST_F(PresetEditorTest, WithoutAnAppliedEffectTheSaveSaysWhyNoPresetCanBeMade)
{
    auto c = screenWithPhoto();
    showTab(*c, Tab::kPresetsTab);
    ASSERT_TRUE(driver.tap(c->spp_vc()->addPresetButton()));
    settle();
    EXPECT_FLOAT_EQ(c->presetsActionSheetView()->alpha(), 1.0f);
    EXPECT_LT(c->btnPresetActionSaveApplied()->currentTitleColor().a, 1.0f) << "shown as not available yet";
    ASSERT_TRUE(tapTitled("Save Applied Effects as Preset"));
    ASSERT_TRUE(driver.visibleAlert());
    EXPECT_EQ(alertTitleAndMessage(),
              "Can\u2019t add new preset / You need to apply at least one effect to be included in the new preset.");
    EXPECT_EQ(driver.visibleAlert()->buttonTitleAtIndex(0), "Ok");
    EXPECT_FALSE(c->editPresetViewController());
    EXPECT_TRUE(driver.pressAlertButton("Ok"));
    settle();
    EXPECT_FLOAT_EQ(c->presetsActionSheetView()->alpha(), 0.0f);
}

TEST_F(PresetEditorTest, TheSheetSavesTheAppliedStepsInTheEditorAndCancelLeavesNoPicture)
{
    auto c = screenWithAppliedEffect();
    c->showPresetActionSheet();
    settle();
    EXPECT_EQ(c->btnPresetActionSaveApplied()->currentTitleColor().a, 1.0f);
    ASSERT_TRUE(tapTitled("Save Applied Effects as Preset"));
    EXPECT_FLOAT_EQ(c->presetsActionSheetView()->alpha(), 0.0f);
    auto editor = c->editPresetViewController();
    ASSERT_TRUE(editor);
    EXPECT_FALSE(editor->isEditMode());
    EXPECT_EQ(editor->customNavigationBarTitle()->text(), "Add new Preset");
    EXPECT_EQ(editor->alertTitle(), "Adding Preset");
    EXPECT_TRUE(editor->deletePresetButton()->isHidden());
    EXPECT_EQ(editor->presetNameTextField()->text(), "Preset 1");
    EXPECT_TRUE(editor->presetNameTextField()->isFirstResponder());
    ASSERT_TRUE(waitFor([&] { return editor->preset()->previewImageName().has_value(); }));
    EXPECT_EQ(libraryPictures().size(), 1u);

    editor->cancelButtonClick();
    letFadesEnd();
    EXPECT_FALSE(c->editPresetViewController());
    EXPECT_TRUE(libraryPictures().empty()) << "the unlisted preset's picture goes with it";
    EXPECT_EQ(manager().presetsCount(), 0u);
}

TEST_F(PresetEditorTest, CancellingBeforeThePictureRendersLeavesNoPictureEither)
{
    auto c = screenWithAppliedEffect();
    c->createNewPreset();
    auto editor = c->editPresetViewController();
    editor->cancelButtonClick();
    ASSERT_TRUE(waitFor([&] { return !c->selected_preset(); })) << "a render the cancel let start ends";
    letFadesEnd();
    EXPECT_FALSE(c->editPresetViewController());
    EXPECT_TRUE(libraryPictures().empty());
    EXPECT_EQ(c->selected_preset(), nullptr);
}

TEST_F(PresetEditorTest, OKChecksTheNameAgainstTheList)
{
    struct Case {
        const char* name;
        bool editMode;
        const char* typed;
        const char* alert;  // null: accepted
        const char* storedName;
    };
    const Case cases[] = {
        {"empty, adding", false, "", "Adding Preset / You must introduce the name of your preset", "Mine"},
        {"empty, editing", true, "", "Edit Preset / You must introduce the name of your preset", "Mine"},
        {"another's name", true, "Other", "Edit Preset / Preset with this name already exists. Introduce another name",
         "Mine"},
        {"another's name in other case", true, "other", nullptr, "other"},
        {"a new name", true, "Renamed", nullptr, "Renamed"},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        auto mine = makePreset("Mine", {{"Sepia"}});
        manager().addPreset(mine);
        manager().addPreset(makePreset("Other", {{"Sepia"}}));
        *owner = RecordingEditorOwner();
        auto editor = editorOnItsOwn(mine, each.editMode);
        editor->presetNameTextField()->setText(each.typed);
        editor->okButtonClick();
        if (each.alert) {
            EXPECT_EQ(alertTitleAndMessage(), each.alert);
            EXPECT_EQ(driver.visibleAlert()->buttonTitleAtIndex(0), "Ok");
            ASSERT_TRUE(tapAlertButton("Ok"));
        }
        letFadesEnd();
        EXPECT_EQ(owner->finished, each.alert ? 0 : 1);
        EXPECT_EQ(*mine->name(), each.storedName);
        CustomPresetsManager::resetSharedForTesting();
        EXPECT_EQ(*manager().presetWithIndex(0)->name(), each.storedName) << "saved";
        while (manager().presetsCount())
            manager().deletePreset(manager().presetWithIndex(0));
    }
}

TEST_F(PresetEditorTest, AnUnchangedNameClosesWithoutSaving)
{
    auto mine = makePreset("Mine", {{"Sepia"}});
    manager().addPreset(mine);
    ASSERT_TRUE(fnd::FileManager::removeItem(libraryPath(std::string(kCustomPresetsFileName))));
    auto editor = editorOnItsOwn(mine, true);
    EXPECT_EQ(editor->customNavigationBarTitle()->text(), "Edit Preset");
    EXPECT_FALSE(editor->deletePresetButton()->isHidden());
    EXPECT_EQ(editor->presetNameTextField()->text(), "Mine");
    editor->okButtonClick();
    letFadesEnd();
    EXPECT_EQ(owner->finished, 1);
    EXPECT_FALSE(fnd::FileManager::fileExists(libraryPath(std::string(kCustomPresetsFileName))));
}

TEST_F(PresetEditorTest, ANewPresetWaitsForItsPictureBehindTheProgressPanel)
{
    auto preset = makePreset("", {{"Sepia"}, {"Invert Image"}, {"Sepia"}});
    auto editor = editorOnItsOwn(preset, false);
    editor->presetNameTextField()->setText("Three");
    editor->okButtonClick();
    settle();
    EXPECT_EQ(manager().indexOfPreset(preset), 0u) << "listed at once";
    ASSERT_TRUE(editor->progressView());
    EXPECT_TRUE(viewTitled("Generating Preview..."));

    owner->index = 1;
    fnd::NotificationCenter::defaultCenter().post(
        fnd::Notification(std::string(kPostProcessProgressChangedNotification), fnd::Value("50.000000")));
    EXPECT_EQ(editor->progressLabel()->text(), "Completed - 50 %");
    EXPECT_FLOAT_EQ(editor->progressBar()->progress(), 0.5f);
    letFadesEnd();
    EXPECT_EQ(owner->finished, 0) << "it stays until the picture arrives";

    ASSERT_TRUE(preset->setPreviewImage(photo(40, 30)));
    letFadesEnd();
    EXPECT_FALSE(editor->progressView());
    EXPECT_EQ(owner->finished, 1);
}

TEST_F(PresetEditorTest, ANewPresetWhosePictureIsStoredClosesAtOnce)
{
    auto c = screenWithAppliedEffect();
    c->createNewPreset();
    auto editor = c->editPresetViewController();
    ASSERT_TRUE(waitFor([&] { return editor->preset()->previewImageName().has_value(); }));
    editor->presetNameTextField()->setText("My look");
    editor->okButtonClick();
    EXPECT_FALSE(editor->progressView());
    letFadesEnd();
    EXPECT_FALSE(c->editPresetViewController());
    ASSERT_EQ(manager().presetsCount(), 1u);
    EXPECT_EQ(*manager().presetWithIndex(0)->name(), "My look");
    EXPECT_EQ(libraryPictures().size(), 1u);
}

TEST_F(PresetEditorTest, APictureThatCannotBeStoredClosesTheEditorWithTheMessage)
{
    auto c = screenWithAppliedEffect();
    testing_support::ScopedAtomicWriteHook full([](auto stage, const std::string& path) {
        return stage == fnd::FileManager::AtomicWriteStage::Write && path.ends_with(".jpg") ? ENOSPC : 0;
    });
    c->createNewPreset();
    auto editor = c->editPresetViewController();
    editor->presetNameTextField()->setText("Full disk");
    editor->okButtonClick();
    ASSERT_TRUE(editor->progressView());
    ASSERT_TRUE(waitFor([&] { return driver.visibleAlert() != nullptr; }));
    EXPECT_EQ(alertTitleAndMessage(), " / Can't save the preset's picture.");
    letFadesEnd();
    EXPECT_FALSE(c->editPresetViewController());
    EXPECT_EQ(manager().presetsCount(), 1u) << "the preset stays, without a picture";
    EXPECT_TRUE(libraryPictures().empty());
}

TEST_F(PresetEditorTest, EditingRendersAMissingPictureAtOnceAndOnlyThen)
{
    auto c = screenWithPhoto();
    auto bare = makePreset("Bare", {{"Sepia"}});
    auto pictured = makePreset("Pictured", {{"Sepia"}});
    ASSERT_TRUE(pictured->setPreviewImage(photo(40, 30)));
    manager().addPreset(bare);
    manager().addPreset(pictured);

    c->showModifiyPreset(pictured);
    EXPECT_EQ(c->selected_preset(), nullptr) << "nothing renders";
    EXPECT_TRUE(c->editPresetViewController()->isEditMode());

    c->showModifiyPreset(bare);
    EXPECT_EQ(c->selected_preset(), bare) << "its steps render now";
    EXPECT_EQ(c->imageGeneratingWithPresetType(), KestrovaViewController::kPresetRenderPicture);
    ASSERT_TRUE(waitFor([&] { return bare->previewImageName().has_value(); }));
    EXPECT_EQ(c->selected_preset(), nullptr);
}

TEST_F(PresetEditorTest, OpeningTheEditorWhileAPreviewRendersStopsTheWorkerFirst)
{
    auto c = screenWithPhoto(900, 600);
    auto shown = makePreset("Shown", {{"Explosion"}, {"Sepia"}, {"Explosion"}});
    auto bare = makePreset("Bare", {{"Invert Image"}, {"Sepia"}});
    manager().addPreset(bare);
    c->on_selected_preset(shown);
    // The first step is running: the engine's buffers are in use.
    c->showModifiyPreset(bare);
    ASSERT_TRUE(waitFor([&] { return bare->previewImageName().has_value(); }));
    EXPECT_EQ(c->selected_preset(), shown);
    ASSERT_TRUE(waitForPreview(*c)) << "the preview given up renders again";
}

TEST_F(PresetEditorTest, RenamingThePreviewedPresetRetitlesItsToolbar)
{
    auto c = screenWithPhoto();
    auto preset = makePreset("Before", {{"Sepia"}});
    ASSERT_TRUE(preset->setPreviewImage(photo(40, 30)));
    manager().addPreset(preset);
    c->on_selected_preset(preset);
    ASSERT_TRUE(waitForPreview(*c));
    c->showModifiyPreset(preset);
    c->editPresetViewController()->presetNameTextField()->setText("After");
    c->editPresetViewController()->okButtonClick();
    EXPECT_EQ(c->filter_preview_vc()->title(), "After");
    EXPECT_EQ(c->filter_preview_vc()->m_title_filter->text(), "After");
}

TEST_F(PresetEditorTest, DeletingClosesThePreviewOnlyOfTheDeletedPreset)
{
    struct Case {
        const char* name;
        bool deleteShown;
        const char* answer;
    };
    const Case cases[] = {
        {"the previewed preset", true, "Yes"},
        {"another preset", false, "Yes"},
        {"cancelled", true, "Cancel"},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        auto c = screenWithPhoto();
        auto shown = makePreset("Shown", {{"Sepia"}});
        auto other = makePreset("Other", {{"Sepia"}});
        for (const auto& preset : {shown, other}) {
            ASSERT_TRUE(preset->setPreviewImage(photo(40, 30)));
            manager().addPreset(preset);
        }
        c->on_selected_preset(shown);
        ASSERT_TRUE(waitForPreview(*c));
        c->showModifiyPreset(each.deleteShown ? shown : other);
        c->editPresetViewController()->deletePresetButtonClick();
        EXPECT_EQ(alertTitleAndMessage(), "Deleting preset / Are you shure you want to delete this preset");
        ASSERT_TRUE(tapAlertButton(each.answer));
        letFadesEnd();
        const bool deleted = std::string(each.answer) == "Yes";
        const bool closed = deleted && each.deleteShown;
        EXPECT_EQ(manager().presetsCount(), deleted ? 1u : 2u);
        EXPECT_EQ(libraryPictures().size(), deleted ? 1u : 2u);
        EXPECT_EQ(c->tool(), closed ? KestrovaViewController::kToolNone : KestrovaViewController::kToolPreview);
        EXPECT_EQ(c->selected_preset(), closed ? nullptr : shown);
        EXPECT_EQ(bool(c->editPresetViewController()), !deleted) << "Cancel leaves the editor open";
        while (manager().presetsCount())
            manager().deletePreset(manager().presetWithIndex(0));
    }
}

}  // namespace
