// The tool mode switch and the stop of the effect worker that every switch
// and every render start passes through.

#include "KestrovaViewController/KestrovaViewController.h"

#include "foundation/Thread.h"

void KestrovaViewController::setTool(int tool)
{
    if (tool == m_tool)
        return;
    cancelGeneratingPreview();
    const int old = m_tool;
    if (old == kToolPreview)
        leavePreviewToolbar(tool);
    m_tool = tool;
    if (tool == kToolPreview || old == kToolPreview) {
        validateUndoRedoButtons();
        if (tool != kToolPreview && tool != kToolPainting)
            m_iv->setImage(m_selected_image, true);
        return;
    }
    m_iv->fitImageAnimated(true);
}

void KestrovaViewController::mode_cleanup() { crop_drag_corner_idx = -1; }

void KestrovaViewController::cancelGeneratingPreview()
{
    // No end of an abandoned run may act, not even one already queued: the
    // observers go and an observation still waiting to be armed never is.
    ++m_run_serial;
    m_endObservation = {};
    m_progressObservation = {};
    abandonPresetChain();
    if (!m_progress)
        return;
    // Cancel and join: once this returns the worker has left every effect,
    // so the engine's buffers and the working image are the main thread's.
    PostProcess::cancelProcessThread(m_progress);
    m_progress = nullptr;
}
