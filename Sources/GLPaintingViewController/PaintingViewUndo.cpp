// The painting view's undo steps: each a raw mask file and a record in the
// history, recorded when a stroke ends or the mask is reversed, and shown
// again by undo, redo and the restore after a refit.

#include "GLPaintingViewController/PaintingView.h"

#include "GLPaintingViewController/Shared/TextureDirection.h"

#include "foundation/FileManager.h"
#include "foundation/Log.h"
#include "foundation/Paths.h"

bool PaintingView::saveMaskToUndoWithAction(std::string_view action)
{
    history_.trimToIndex();
    const gfx::ImageRef mask = captureMask(action == MaskUndoHistory::kInvertAction);
    const std::string path = history_.nextStepPath();
    auto written = writeRawMask(mask, path);
    if (!written) {
        fnd::log("Mask painter: no undo step recorded: " + written.error().localizedDescription());
        return false;
    }
    history_.append(action, path);
    return true;
}

bool PaintingView::saveMaskToUndo()
{
    const std::string path = history_.nextStepPath();
    auto written = writeRawMask(captureMask(false), path);
    if (!written) {
        fnd::log("Mask painter: no undo step recorded: " + written.error().localizedDescription());
        return false;
    }
    history_.append(MaskUndoHistory::kMaskAction, path, g_tex_direction);
    return true;
}

void PaintingView::showStep(int i)
{
    const MaskUndoStep& step = history_.steps()[size_t(i)];
    g_tex_direction = step.invertState;
    const std::string path = MaskUndoHistory::stepFilePath(step);
    if (path.empty()) {
        fnd::log("Mask painter: undo step " + std::to_string(i) + " (\"" + step.action + "\") has no mask file");
        return;
    }
    loadMaskFromUndoWithPath(path);
}

void PaintingView::doUndo()
{
    const int index = history_.currentIndex();
    if (history_.steps().empty() || index == 0)
        return;
    isUndoing_ = true;
    g_tex_direction = history_.steps()[size_t(history_.indexForUndo())].invertState;
    if (index == 1)
        eraseAndFit(false);
    else
        showStep(index - 2);
    history_.setCurrentIndex(index - 1);
    isUndoing_ = false;
}

void PaintingView::doRedo()
{
    const int index = history_.currentIndex();
    if (index >= int(history_.steps().size()))
        return;
    showStep(index);
    history_.setCurrentIndex(index + 1);
}

void PaintingView::loadUndoStepAtIndex(int i)
{
    if (i >= 0 && i < int(history_.steps().size()))
        showStep(i);
}

void PaintingView::removeUndoStepAtIndex(int i) { history_.removeStep(i); }

void PaintingView::_restoreMask()
{
    const int index = history_.currentIndex();
    if (!history_.steps().empty() && index > 0)
        showStep(index - 1);
    else
        eraseAndFit(false);
}

std::string PaintingView::_pathForActualUndoMask()
{
    auto names = fnd::FileManager::contentsOfDirectory(history_.folder());
    const long count = names ? long(names->size()) : 0;
    const auto stepPath = [this](long n) {
        return fnd::Paths::appendingPathComponent(history_.folder(), "mask" + std::to_string(n) + ".msk");
    };
    if (count >= 1)
        history_.removeStepFile(stepPath(count - 1));
    return count >= 2 ? stepPath(count - 2) : std::string();
}
