// The main screen under a desktop's mouse wheel and keyboard: the wheel
// zooms the picture, Escape cancels what is being tried or leaves the tool.

#include "KestrovaViewController/KestrovaViewController.h"

#include "ImageEditorViewController/FilterPreviewVC.h"
#include "ImageEditorViewController/SuperFilterPreviewVC.h"

#include "uikit/Window.h"

bool KestrovaViewController::scrollWheel(const ui::ScrollWheel& wheel)
{
    ui::Window* window = view()->window();
    if (!window || !m_iv || m_filter_preview_vc)
        return false;
    const ui::View* hit = window->hitTest(window->convertPointFromView(wheel.location, nullptr), nullptr);
    if (!hit || (hit != m_iv.get() && hit->superview() != m_iv.get()))
        return false;
    if (!m_iv->zoomAbout(m_iv->convertPointFromView(wheel.location, nullptr), wheel.zoomFactor()))
        return false;
    if (m_tool == kToolCrop && m_crop_view)
        limitCropZoom();
    return true;
}

bool KestrovaViewController::keyDown(const ui::KeyPress& key)
{
    if (key.key != "Escape")
        return ZoomViewController::keyDown(key);
    if (m_filter_preview_vc) {
        m_filter_preview_vc->on_btn_cancel();
        return true;
    }
    if (m_superFilterVC) {
        m_superFilterVC->on_btn_cancel();
        return true;
    }
    // The geometry tools keep each crop or turn as it is made: Escape leaves
    // them as their Done does.
    if (m_tool == kToolCrop || m_tool == kToolRotate) {
        on_tool_done_touched();
        return true;
    }
    return false;
}
