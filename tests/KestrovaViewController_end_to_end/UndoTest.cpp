// The undo history: numbered snapshots, the two stored counters, the buttons,
// the delayed install, and what a failed write or read leaves.

#include "MainScreenTest.h"

#include "support/ScopedFileHooks.h"

#include <cerrno>
#include <filesystem>

namespace {

using kestrova_test::MainScreenTest;
using kestrova_test::photo;

class UndoTest : public MainScreenTest {
protected:
    // A photo and three applied steps (snapshots 0 to 3), each a different size.
    std::shared_ptr<KestrovaViewController> editedPhoto()
    {
        auto controller = showMainScreen();
        loadPhoto(*controller, 300, 200);
        for (int step = 1; step <= 3; ++step) {
            CustomPresetsManager::sharedCustomPresetsManager().pushEffect(nullptr, unsigned(step));
            controller->setSelected_image(photo(300 + step, 200));
            EXPECT_TRUE(controller->undo_save_image(controller->selected_image()));
        }
        return controller;
    }
    static int shownWidth(const KestrovaViewController& controller)
    {
        return controller.selected_image() ? controller.selected_image()->pixelWidth() : 0;
    }
    unsigned lastValidKey() const
    {
        return CustomPresetsManager::sharedCustomPresetsManager().maxIndexKeyOfUsedEffect();
    }
};

TEST_F(UndoTest, UndoRedoAndANewStepDropTheRedoTail)
{
    auto controller = editedPhoto();
    EXPECT_EQ(controller->cur_undo_img(), 3);
    EXPECT_EQ(controller->num_undo_imgs(), 4);

    controller->on_btn_undo();
    // The snapshot installs exactly 0.2 s after the press, behind the blocking waiting view.
    EXPECT_EQ(controller->waiting_view_()->superview(), controller->view().get());
    driver.advance(0.19);
    EXPECT_EQ(shownWidth(*controller), 303);
    controller->on_btn_undo();  // a second press meanwhile waits for the first step
    driver.advance(0.01);
    EXPECT_EQ(shownWidth(*controller), 302);
    EXPECT_TRUE(controller->isRestoringStep()) << "the second step follows at once";
    driver.advance(0.2);
    EXPECT_EQ(controller->cur_undo_img(), 1);
    EXPECT_EQ(shownWidth(*controller), 301);
    EXPECT_TRUE(controller->m_redo_button()->isEnabled());
    EXPECT_EQ(lastValidKey(), 1u);
    EXPECT_EQ(defaults().integerForKey(kCurUndoImgKey), 1);

    ASSERT_TRUE(controller->undo_save_image(photo(400, 200)));
    EXPECT_EQ(controller->cur_undo_img(), 2);
    EXPECT_EQ(controller->num_undo_imgs(), 3);
    EXPECT_FALSE(controller->m_redo_button()->isEnabled());
    EXPECT_TRUE(snapshotExists(2));
    EXPECT_FALSE(snapshotExists(3)) << "a snapshot the history no longer counts is gone";

    controller->on_btn_redo();
    EXPECT_EQ(alertMessage(), "Nothing to redo.");
    EXPECT_EQ(controller->cur_undo_img(), 2);
}

TEST_F(UndoTest, NothingToUndoAtTheFirstSnapshot)
{
    auto controller = showMainScreen();
    loadPhoto(*controller);
    controller->on_btn_undo();
    EXPECT_EQ(alertMessage(), "Nothing to undo.");
    EXPECT_EQ(driver.visibleAlert()->title(), "");
    EXPECT_EQ(controller->cur_undo_img(), 0);
}

TEST_F(UndoTest, RedoInstallsTheNextSnapshotAfterTheDelay)
{
    auto controller = editedPhoto();
    controller->on_btn_undo();
    driver.advance(0.2);
    controller->on_btn_redo();
    driver.advance(0.19);
    EXPECT_EQ(shownWidth(*controller), 302);
    driver.advance(0.01);
    EXPECT_EQ(controller->cur_undo_img(), 3);
    EXPECT_EQ(shownWidth(*controller), 303);
    EXPECT_EQ(lastValidKey(), 3u);
}

// Keys pressed faster than a step is restored: each is carried out after the
// step before it, in order, and none is lost. Each step still takes its wait.
TEST_F(UndoTest, QuickUndoAndRedoKeysAreEachCarriedOutInOrder)
{
    auto c = editedPhoto();
    std::vector<int> shown{shownWidth(*c)};
    const auto noteShown = [&] {
        if (shownWidth(*c) != shown.back())
            shown.push_back(shownWidth(*c));
    };
    const ui::KeyPress undo{"Z", false, true}, redo{"Y", false, true};
    for (const ui::KeyPress& key : {undo, undo, undo, redo, redo, redo}) {
        EXPECT_TRUE(driver.pressKey(key)) << "Ctrl+" << key.key << " pressed nothing";
        driver.advance(0.05);
        noteShown();
    }
    for (int turn = 0; turn < 100 && c->isRestoringStep(); ++turn) {
        driver.advance(0.05);
        noteShown();
    }
    EXPECT_EQ(shown, (std::vector<int>{303, 302, 301, 300, 301, 302, 303}));
    EXPECT_EQ(c->cur_undo_img(), 3);
    EXPECT_EQ(lastValidKey(), 3u);
    EXPECT_FALSE(driver.visibleAlert());
    EXPECT_FALSE(c->waiting_view_()->superview()) << "the wait ends with the last step";
}

// Quick clicks on the toolbar's Redo count each, while a click elsewhere
// during the wait still acts on nothing.
TEST_F(UndoTest, QuickClicksOnRedoAreEachCarriedOut)
{
    auto c = editedPhoto();
    for (int step = 0; step < 2; ++step) {
        c->on_btn_undo();
        driver.advance(0.2);
    }
    driver.advance(0.2);
    ASSERT_EQ(c->cur_undo_img(), 1);
    ASSERT_TRUE(c->m_redo_button()->isEnabled());

    ASSERT_TRUE(driver.tap(c->m_redo_button()));
    ASSERT_TRUE(c->isRestoringStep());
    driver.advance(0.12);
    ASSERT_TRUE(driver.tap(c->m_redo_button()));
    driver.tap(driver.centerOf(*c->iv()));
    driver.tap(ui::Point(kOpenButtonFrame.midX(), kOpenButtonFrame.midY()));
    EXPECT_FALSE(c->isImportMenuShown()) << "the wait blocks every other control";
    driver.advance(0.2);
    EXPECT_EQ(shownWidth(*c), 302);
    EXPECT_FALSE(c->m_redo_button()->isEnabled()) << "no third step is left to redo";
    driver.advance(0.2);
    EXPECT_EQ(c->cur_undo_img(), 3);
    EXPECT_EQ(shownWidth(*c), 303);
    EXPECT_FALSE(c->isRestoringStep());
    EXPECT_FALSE(driver.visibleAlert());
    EXPECT_FALSE(c->root_toolbars_hidden()) << "the tap on the photo during the wait did nothing";
}

TEST_F(UndoTest, AFailedWriteKeepsTheHistoryAndSaysSo)
{
    auto controller = editedPhoto();
    controller->on_btn_undo();
    driver.advance(0.2);
    ASSERT_EQ(controller->cur_undo_img(), 2);
    CustomPresetsManager::sharedCustomPresetsManager().pushEffect(nullptr, 3);
    {
        testing_support::ScopedAtomicWriteHook full([](auto stage, const std::string&) {
            return stage == fnd::FileManager::AtomicWriteStage::Write ? ENOSPC : 0;
        });
        EXPECT_FALSE(controller->undo_save_image(photo(500, 200)));
    }
    EXPECT_EQ(alertMessage(), "Can't save this step for undo.");
    EXPECT_EQ(controller->cur_undo_img(), 2);
    EXPECT_EQ(controller->num_undo_imgs(), 4);
    EXPECT_EQ(lastValidKey(), 2u) << "the unsaved step is not part of a preset made now";
    EXPECT_EQ(gfx::Image::fromFile(KestrovaViewController::undo_get_image_path(3))->pixelWidth(), 303)
        << "the redo step is still the one the history names";
}

TEST_F(UndoTest, AnUnreadableSnapshotLeavesTheIndexWhereItWas)
{
    auto controller = editedPhoto();
    // Snapshot 2 cut short.
    const std::string path = KestrovaViewController::undo_get_image_path(2);
    std::filesystem::resize_file(path, 40);
    controller->on_btn_undo();
    driver.advance(0.2);
    ASSERT_TRUE(driver.visibleAlert());
    EXPECT_EQ(driver.visibleAlert()->title(), "Can't open the image");
    EXPECT_EQ(alertMessage(), "An error occurred while loading the image.");
    EXPECT_TRUE(driver.pressAlertButton("Dismiss"));
    EXPECT_EQ(controller->cur_undo_img(), 3);
    EXPECT_EQ(lastValidKey(), 3u);
    EXPECT_EQ(defaults().integerForKey(kCurUndoImgKey), 3);
    EXPECT_EQ(shownWidth(*controller), 303);
    EXPECT_FALSE(controller->waiting_view_()->superview());
    // The lock is gone: the next press works.
    controller->on_btn_redo();
    EXPECT_EQ(alertMessage(), "Nothing to redo.");
}

TEST_F(UndoTest, ARestartRestoresTheCurrentSnapshotAndTheLastValidKey)
{
    {
        auto controller = editedPhoto();
        controller->on_btn_undo();
        driver.advance(0.2);
        driver.setRootViewController(nullptr);
    }
    CustomPresetsManager::resetSharedForTesting();
    auto restarted = showMainScreen();
    EXPECT_EQ(restarted->cur_undo_img(), 2);
    EXPECT_EQ(restarted->num_undo_imgs(), 4);
    EXPECT_EQ(shownWidth(*restarted), 302);
    EXPECT_EQ(lastValidKey(), 2u) << "a preset made now leaves out the undone step";
    EXPECT_TRUE(restarted->m_undo_button()->isEnabled());
    EXPECT_TRUE(restarted->m_redo_button()->isEnabled());
}

// A start that restores no photo shows the picker over an empty canvas: the
// toolbar behind it offers neither Undo nor Redo until a step exists.
TEST_F(UndoTest, UndoAndRedoAreOffWithoutAPhotoAndOnlyOnceThereIsAStep)
{
    struct Case {
        const char* name;
        int storedCurrent, storedCount;  // the counters an earlier session left; its snapshots are gone
    };
    for (const Case& tc : {Case{"a first start", -1, 0}, Case{"a history whose snapshots are gone", 2, 4}}) {
        SCOPED_TRACE(tc.name);
        defaults().setInteger(tc.storedCurrent, kCurUndoImgKey);
        defaults().setInteger(tc.storedCount, kNumUndoImgsKey);
        auto controller = showMainScreen();
        const ui::View* back = driver.findByTitle("Back to photo");
        EXPECT_TRUE(!back || !ui::HeadlessDriver::isVisible(*back)) << "nothing to go back to";
        ASSERT_TRUE(tapTitled("Photos"));
        ASSERT_TRUE(controller->picker()->view()->window()) << "the picker is up";
        EXPECT_FALSE(controller->m_undo_button()->isEnabled());
        EXPECT_FALSE(controller->m_redo_button()->isEnabled());

        svc::ImagePickerInfo picked;
        picked.originalImage = photo(90, 60);
        controller->imagePickerController(*controller->picker(), picked);
        settle();
        ASSERT_TRUE(controller->selected_image());
        EXPECT_FALSE(controller->m_undo_button()->isEnabled()) << "the photo as loaded is the first step";
        EXPECT_FALSE(controller->m_redo_button()->isEnabled());
        ASSERT_TRUE(controller->undo_save_image(photo(91, 60)));
        EXPECT_TRUE(controller->m_undo_button()->isEnabled());
        EXPECT_FALSE(controller->m_redo_button()->isEnabled());
        driver.setRootViewController(nullptr);
    }
}

// While an effect is tried, the toolbar's Undo takes back the preview, not
// the step beneath it, and Redo leaves the preview for the next step.
TEST_F(UndoTest, DuringAPreviewUndoClosesItAndRedoLeavesItForTheNextStep)
{
    auto c = showMainScreenWithPhoto(300, 200);
    const auto loaded = c->selected_image();
    ASSERT_NO_FATAL_FAILURE(previewFirstEffect(*c));
    ASSERT_TRUE(tapTitled("Apply"));
    ASSERT_TRUE(waitFor([&] { return c->cur_undo_img() == 1 && !c->filter_preview_vc(); }));
    driver.advance(1);
    ASSERT_TRUE(driver.tap(c->m_undo_button()));
    ASSERT_TRUE(waitFor([&] { return c->cur_undo_img() == 0; }));
    driver.advance(1);
    settle();
    const auto original = c->selected_image();
    ASSERT_NE(original, loaded) << "the snapshot was installed";

    ASSERT_NO_FATAL_FAILURE(previewFirstEffect(*c));
    ASSERT_NE(c->iv()->image(), original) << "the preview shows";
    for (const ui::Button* button : {c->m_undo_button(), c->m_redo_button()}) {
        EXPECT_TRUE(ui::HeadlessDriver::isVisible(*button));
        EXPECT_TRUE(button->isEnabled());
    }
    ASSERT_TRUE(driver.tap(c->m_undo_button()));
    driver.advance(1);
    settle();
    EXPECT_FALSE(c->filter_preview_vc()) << "the preview is closed";
    EXPECT_EQ(c->tool(), KestrovaViewController::kToolNone);
    EXPECT_FALSE(driver.visibleAlert());
    EXPECT_EQ(c->cur_undo_img(), 0) << "no step beneath the preview was undone";
    EXPECT_EQ(c->selected_image(), original);
    EXPECT_EQ(c->iv()->image(), original);
    EXPECT_FALSE(c->m_undo_button()->isEnabled()) << "the history alone counts again";
    EXPECT_TRUE(c->m_redo_button()->isEnabled());

    ASSERT_NO_FATAL_FAILURE(previewFirstEffect(*c));
    ASSERT_TRUE(driver.tap(c->m_redo_button()));
    ASSERT_TRUE(waitFor([&] { return c->cur_undo_img() == 1; }));
    driver.advance(1);
    settle();
    EXPECT_FALSE(c->filter_preview_vc());
    EXPECT_EQ(c->iv()->image(), c->selected_image());
    EXPECT_NE(c->selected_image(), original);
    EXPECT_TRUE(c->m_undo_button()->isEnabled());
    EXPECT_FALSE(c->m_redo_button()->isEnabled());
}

TEST_F(UndoTest, ASessionAtItsFirstSnapshotIsNotRestored)
{
    {
        auto controller = showMainScreen();
        loadPhoto(*controller);
        driver.setRootViewController(nullptr);
    }
    auto restarted = showMainScreen();
    EXPECT_FALSE(restarted->selected_image());
    EXPECT_EQ(restarted->start_view()->alpha(), 1);
}

}  // namespace
