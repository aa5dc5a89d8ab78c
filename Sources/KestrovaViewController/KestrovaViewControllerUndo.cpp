// The undo history: every change of the working image is a numbered JPEG
// snapshot in the Library folder, and two user defaults say which ones count
// and which one is shown. A step is restored behind the waiting view after a
// short wait; presses of Undo and Redo meanwhile are carried out after it, in
// order.

#include "KestrovaViewController/KestrovaViewController.h"
#include "KestrovaViewController/StepRestoreCover.h"

#include "GLPaintingViewController/Utils/ServiceUtils.h"
#include "Select-PP-Categories-Presets/CustomPresetsManager.h"

#include "foundation/FileManager.h"
#include "foundation/Log.h"
#include "foundation/Paths.h"
#include "foundation/RunLoop.h"
#include "foundation/UserDefaults.h"

namespace {

constexpr std::string_view kSnapshotPrefix = "undo_";
constexpr std::string_view kSnapshotSuffix = ".dat";
constexpr double kUndoInstallDelay = 0.2;

void showUndoMessage(const std::string& message) { ui::AlertView::create("", message, {}, "OK")->show(); }

}  // namespace

std::string KestrovaViewController::undo_get_image_path(int n)
{
    return fnd::Paths::appendingPathComponent(
        ServiceUtils::appLibraryDir(), std::string(kSnapshotPrefix) + std::to_string(n) + std::string(kSnapshotSuffix));
}

int KestrovaViewController::snapshotIndexOfName(std::string_view name)
{
    return fnd::Paths::numberInFileName(name, kSnapshotPrefix, kSnapshotSuffix).value_or(-1);
}

bool KestrovaViewController::undo_save_image(const gfx::ImageRef& image)
{
    const int n = m_cur_undo_img + 1;
    fnd::Result<void> written = fnd::Error::make("KestrovaUndo", 1, "there is no image to save");
    if (image) {
        if (auto jpeg = image->jpegRepresentation(1.0f))
            written = fnd::FileManager::writeFileAtomically(undo_get_image_path(n), *jpeg);
        else
            written = jpeg.error();
    }
    if (!written) {
        // The history stays where it was, so undo, redo and the next start
        // never show another photo than the one they name; the step's entry
        // in the effect history is not counted either.
        fnd::log("undo snapshot " + std::to_string(n) + " not saved: " + written.error().localizedDescription());
        CustomPresetsManager::sharedCustomPresetsManager().setMaxIndexKeyOfUsedEffect(
            unsigned(std::max(m_cur_undo_img, 0)));
        showUndoMessage("Can't save this step for undo.");
        return false;
    }
    m_cur_undo_img = n;
    m_num_undo_imgs = n + 1;
    // A kept step at or beyond this one has just been dropped from the history.
    if (m_kept_undo_img >= n)
        m_kept_undo_img = -1;
    removeSnapshotsFrom(m_num_undo_imgs);
    save_undo_values();
    return true;
}

void KestrovaViewController::removeSnapshotsFrom(int count)
{
    const std::string library = ServiceUtils::appLibraryDir();
    auto names = fnd::FileManager::contentsOfDirectory(library);
    if (!names)
        return;
    for (const std::string& name : *names) {
        if (snapshotIndexOfName(name) < count)
            continue;
        if (auto removed = fnd::FileManager::removeItem(fnd::Paths::appendingPathComponent(library, name)); !removed)
            fnd::log("a stale undo snapshot stayed: " + removed.error().localizedDescription());
    }
}

void KestrovaViewController::undo_reset()
{
    m_cur_undo_img = -1;
    m_num_undo_imgs = 0;
    m_kept_undo_img = -1;
    validateUndoRedoButtons();
    CustomPresetsManager::sharedCustomPresetsManager().resetAllEffects();
    removeSnapshotsFrom(0);
    save_undo_values();
}

gfx::ImageRef KestrovaViewController::undo_get_image() const
{
    return gfx::Image::fromFile(undo_get_image_path(m_cur_undo_img));
}

gfx::ImageRef KestrovaViewController::originalImage() { return gfx::Image::fromFile(undo_get_image_path(0)); }

void KestrovaViewController::save_undo_values()
{
    fnd::UserDefaults& defaults = fnd::UserDefaults::standard();
    defaults.setInteger(m_num_undo_imgs, kNumUndoImgsKey);
    defaults.setInteger(m_cur_undo_img, kCurUndoImgKey);
    validateUndoRedoButtons();
}

void KestrovaViewController::load_undo_values()
{
    const fnd::UserDefaults& defaults = fnd::UserDefaults::standard();
    m_num_undo_imgs = int(defaults.integerForKey(kNumUndoImgsKey));
    m_cur_undo_img = int(defaults.integerForKey(kCurUndoImgKey));
    // The effect history keeps its last valid key in memory only; after a
    // restart it must again end at the snapshot shown, or a preset made from
    // it would hold steps the user had undone.
    if (m_cur_undo_img >= 0)
        CustomPresetsManager::sharedCustomPresetsManager().setMaxIndexKeyOfUsedEffect(unsigned(m_cur_undo_img));
}

void KestrovaViewController::validateUndoRedoButtons()
{
    // In the preview mode Undo leaves the preview the toolbar shows; after the
    // toolbar's Cancel there is none, and only the history counts. Without a
    // photo on screen (a history that could not be restored) neither button
    // has anything to act on. While a step is being restored the buttons
    // answer for the history as the presses already made will leave it, so
    // that each further press is judged as if the screen had kept up.
    const bool photoShown = m_selected_image != nullptr;
    const int current = undoIndexAfterQueuedPresses();
    if (m_undo_button_)
        m_undo_button_->setEnabled(photoShown && ((m_tool == kToolPreview && m_filter_preview_vc) || current > 0));
    if (m_redo_button_)
        m_redo_button_->setEnabled(photoShown && current < m_num_undo_imgs - 1 && m_num_undo_imgs > 1);
}

int KestrovaViewController::undoIndexAfterQueuedPresses() const
{
    int index = m_cur_undo_img;
    for (const UndoPress press : m_queued_undo_presses)
        index = press == UndoPress::Undo ? std::max(index - 1, 0) : std::min(index + 1, m_num_undo_imgs - 1);
    return index;
}

void KestrovaViewController::on_btn_undo()
{
    if (isRestoringStep()) {
        queueUndoPress(UndoPress::Undo);
        return;
    }
    if (m_tool == kToolPreview) {
        setTool(kToolNone);
        validateCrosshair(nullptr);
        hideWaiting();
        return;
    }
    if (m_cur_undo_img <= 0) {
        showUndoMessage("Nothing to undo.");
        return;
    }
    m_undo_lock = true;
    do_undo();
}

void KestrovaViewController::on_btn_redo()
{
    if (isRestoringStep()) {
        queueUndoPress(UndoPress::Redo);
        return;
    }
    do_redo();
}

void KestrovaViewController::queueUndoPress(UndoPress press)
{
    m_queued_undo_presses.push_back(press);
    validateUndoRedoButtons();
}

void KestrovaViewController::do_undo()
{
    m_undo_index_before = m_cur_undo_img;
    --m_cur_undo_img;
    if (m_cur_undo_img < 0)
        m_cur_undo_img = 0;
    else
        showUndoWaitingThenInstall();
    CustomPresetsManager::sharedCustomPresetsManager().setMaxIndexKeyOfUsedEffect(unsigned(m_cur_undo_img));
}

void KestrovaViewController::do_redo()
{
    m_undo_index_before = m_cur_undo_img;
    ++m_cur_undo_img;
    if (m_cur_undo_img < m_num_undo_imgs) {
        m_redo_lock = true;
        showUndoWaitingThenInstall();
    } else {
        m_cur_undo_img = m_num_undo_imgs - 1;
        showUndoMessage("Nothing to redo.");
    }
    m_cur_undo_img = std::max(m_cur_undo_img, 0);
    CustomPresetsManager::sharedCustomPresetsManager().setMaxIndexKeyOfUsedEffect(unsigned(m_cur_undo_img));
}

void KestrovaViewController::showUndoWaitingThenInstall()
{
    setTool(kToolNone);
    validateCrosshair(nullptr);
    showStepRestoreWaiting();
    validateUndoRedoButtons();
    fnd::RunLoop::main().performAfterDelay(
        kUndoInstallDelay, weakSelf<KestrovaViewController>(), [](KestrovaViewController& c) { c.do_undo_bkg(); },
        "do_undo_bkg");
}

void KestrovaViewController::showStepRestoreWaiting()
{
    showWaitingWithBlockControls(true);
    // The cover blocks the screen in place of the main view's interaction,
    // which stays on: Undo and Redo keep their clicks and their keys, and
    // every press of them waits for the step before it.
    view()->setUserInteractionEnabled(true);
    if (!m_stepRestoreCover)
        m_stepRestoreCover = std::make_shared<StepRestoreCover>(
            view()->bounds(), std::vector<std::weak_ptr<ui::Control>>{m_undo_button_, m_redo_button_});
    if (m_stepRestoreCover->superview() == view().get())
        view()->bringSubviewToFront(m_stepRestoreCover.get());
    else
        view()->addSubview(m_stepRestoreCover);
}

void KestrovaViewController::do_undo_bkg()
{
    m_pp_preview = nullptr;
    if (gfx::ImageRef image = undo_get_image()) {
        save_undo_values();
        const bool sameSize = m_iv->image() && m_iv->image()->size() == image->size();
        m_iv->setImage(image, sameSize);
        PostProcess::global_clean();
        _removeDrawingMask();
        m_selected_image = image;
        m_small_selected_image = nullptr;
    } else {
        // The step stays where it was: the screen, the stored counters and
        // the effect history all still name the photo shown. The presses
        // made after it counted on a step that did not come.
        m_queued_undo_presses.clear();
        m_cur_undo_img = m_undo_index_before;
        CustomPresetsManager::sharedCustomPresetsManager().setMaxIndexKeyOfUsedEffect(
            unsigned(std::max(m_cur_undo_img, 0)));
        validateUndoRedoButtons();
        ui::AlertView::create("Can't open the image", "An error occurred while loading the image.", {}, "Dismiss")
            ->show();
    }
    m_undo_lock = false;
    m_redo_lock = false;
    carryOutQueuedUndoPresses();
}

void KestrovaViewController::carryOutQueuedUndoPresses()
{
    // In the order they came; a press that starts a step leaves the rest
    // for that step's end.
    while (!m_queued_undo_presses.empty() && !isRestoringStep()) {
        const UndoPress press = m_queued_undo_presses.front();
        m_queued_undo_presses.pop_front();
        if (press == UndoPress::Undo)
            on_btn_undo();
        else
            on_btn_redo();
    }
    if (isRestoringStep())
        return;
    if (m_stepRestoreCover)
        m_stepRestoreCover->removeFromSuperview();
    hideWaiting();
}
