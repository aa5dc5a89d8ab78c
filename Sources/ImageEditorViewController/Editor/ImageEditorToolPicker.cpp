// The tool picker and the tool panel, Done, Cancel and Undo.

#include "ImageEditorViewController/Editor/ImageEditorViewController.h"

namespace {

// The picker's entries, in the order it lists them: category 0 "Tools", 1 "Effects".
struct PickerTool {
    const char* name;
    int category;
    int32_t identifier;
};
constexpr PickerTool kPickerTools[] = {
    {"Preview", 0, 0},
    {"Rotate / Flip", 0, 1},
    {"Crop", 0, 2},
    {"Alignment", 0, 3},
    {"Brightness / Contrast", 0, 9},
    {"Gamma", 0, 4},
    {"Exposure", 0, 5},
    {"Shadows", 0, 7},
    {"Highlights", 0, 8},
    {"Levels", 0, 14},
    {"Hue / Saturation / Lightness", 0, 10},
    {"Color Balance", 0, 13},
    {"Color Temperature", 0, 15},
    {"Sharpen", 0, 11},
    {"Denoise", 0, 12},
    {"Vintage", 1, 16},
    {"Posterize", 1, 17},
    {"Bloom", 1, 18},
    {"Pencil Paint", 1, 19},
    {"Black And White", 1, 21},
    {"Invert", 1, 22},
};

constexpr double kToolSelectSeconds = 0.3;
constexpr double kToolPanelFadeSeconds = 0.5;

}  // namespace

// ---- the tool picker and the tool panel

void ImageEditorViewController::on_tool_touched()
{
    const bool pending =
        (image_adjuster_ && image_adjuster_->has_changed()) || (m_mode == kModePaint && btn_apply->isEnabled());
    if (!pending) {
        continue_tool_touched();
        return;
    }
    alert_want_apply =
        ui::AlertView::create("", "Apply Changes?", weakSelf<ui::AlertViewDelegate>(), "Cancel", {"Yes", "No"});
    alert_want_apply->show();
}

void ImageEditorViewController::continue_tool_touched()
{
    m_need_continue_tool_touched = false;
    if (tool_select_vc_ && tool_select_vc_->isViewLoaded())
        tool_select_vc_->view()->removeFromSuperview();
    tool_select_vc_ = ToolSelectViewController::create();
    tool_select_vc_->setDelegate(weakSelf<ToolSelectViewControllerDelegate>());
    for (const PickerTool& tool : kPickerTools)
        tool_select_vc_->add_tool_with_name(tool.name, tool.category, tool.identifier);
    view()->addSubview(tool_select_vc_->view());
    show_tool_select_dialog(true);
}

void ImageEditorViewController::show_tool_select_dialog(bool show)
{
    if (!tool_select_vc_)
        return;
    const ui::ViewRef& picker = tool_select_vc_->view();
    const gfx::Rect shown = view()->bounds();
    const gfx::Rect below = shown.offsetBy(0, shown.height());
    setToolbars_hidden(show);
    if (show) {
        picker->setFrame(below);
        m_is_hide_toolbars_allowed = false;
    }
    run_named_animation(kToolSelectAnimation, kToolSelectSeconds, ui::ViewAnimationCurve::Linear,
                        [&] { picker->setFrame(show ? shown : below); });
}

void ImageEditorViewController::tool_select_view_controller_tool_did_selected(ToolSelectViewController& /*picker*/,
                                                                              int32_t identifier)
{
    show_tool_select_dialog(false);
    setMode(identifier);
}

void ImageEditorViewController::tool_select_view_controller_on_cancel(ToolSelectViewController& /*picker*/)
{
    show_tool_select_dialog(false);
}

void ImageEditorViewController::on_tool_cancel_touched()
{
    run_named_animation(kToolCancelAnimation, kToolPanelFadeSeconds, ui::ViewAnimationCurve::EaseInOut,
                        [this] { view_tool_select->setAlpha(0); });
}

void ImageEditorViewController::on_tool_preview_touched() { select_tool_from_panel(0); }
void ImageEditorViewController::on_tool_rotate_touched() { select_tool_from_panel(1); }
void ImageEditorViewController::on_tool_crop_touched() { select_tool_from_panel(2); }
void ImageEditorViewController::on_tool_alignment_touched() { select_tool_from_panel(3); }
void ImageEditorViewController::on_tool_gamma_touched() { select_tool_from_panel(4); }
void ImageEditorViewController::on_tool_exposure_touched() { select_tool_from_panel(5); }
void ImageEditorViewController::on_tool_shadows_highlights_touched() { select_tool_from_panel(6); }
void ImageEditorViewController::on_tool_shadows_touched() { select_tool_from_panel(7); }
void ImageEditorViewController::on_tool_highlights_touched() { select_tool_from_panel(8); }
void ImageEditorViewController::on_tool_brightness_contrast_touched() { select_tool_from_panel(9); }
void ImageEditorViewController::on_tool_hsl_touched() { select_tool_from_panel(10); }
void ImageEditorViewController::on_tool_sharpen_touched() { select_tool_from_panel(11); }
void ImageEditorViewController::on_tool_denoise_touched() { select_tool_from_panel(12); }
void ImageEditorViewController::on_tool_color_balance_touched() { select_tool_from_panel(13); }
void ImageEditorViewController::on_tool_levels_touched() { select_tool_from_panel(14); }
void ImageEditorViewController::on_tool_color_temperature_touched() { select_tool_from_panel(15); }
void ImageEditorViewController::on_tool_paint_touched() { select_tool_from_panel(kModePaint); }

void ImageEditorViewController::select_tool_from_panel(int32_t tool)
{
    setMode(tool);
    on_tool_cancel_touched();
}

void ImageEditorViewController::on_upload_image_touched() {}

// ---- Done, Cancel, Undo

void ImageEditorViewController::on_done_touched()
{
    if (!ask_perform_crop())
        finish_done();
}

void ImageEditorViewController::finish_done()
{
    if (image_adjuster_ && image_adjuster_->has_changed()) {
        on_apply_touched();
        return;
    }
    if (auto listener = delegate())
        listener->image_editor_view_controller_on_done(*this, get_result_image(), m_has_changed);
}

void ImageEditorViewController::on_cancel_touched()
{
    if (auto listener = delegate())
        listener->image_editor_view_controller_on_cancel(*this);
}

void ImageEditorViewController::on_undo_touched()
{
    alert_sure_to_undo = ui::AlertView::create("", "Are you sure you want to return to original image?\n\n",
                                               weakSelf<ui::AlertViewDelegate>(), "", {"Yes", "No"});
    alert_sure_to_undo->show();
}

void ImageEditorViewController::alertViewClickedButtonAtIndex(ui::AlertView& alert, int buttonIndex)
{
    const std::string answer = alert.buttonTitleAtIndex(buttonIndex);
    if (&alert == alert_want_apply.get()) {
        if (answer == "Yes") {
            m_need_continue_tool_touched = true;
            on_apply_touched();
            // The paint mode's apply is done at once: nothing will report its end.
            if (m_mode == kModePaint)
                continue_tool_touched();
        } else if (answer == "No") {
            on_reset_tool_touched();
            continue_tool_touched();
        }
    } else if (&alert == alert_perform_crop.get()) {
        if (answer == "Yes")
            on_crop_touched();
        finish_done();
    } else if (&alert == alert_sure_to_undo.get() && answer == "Yes") {
        view()->addSubview(waiting_view);
        show_waiting();
        undo_get_image();
    }
}
