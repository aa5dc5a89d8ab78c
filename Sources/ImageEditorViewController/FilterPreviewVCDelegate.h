#pragma once

namespace ui {
class Responder;
}
class FilterPreviewVC;

// The owner of the effect preview toolbar (the main screen). Every user
// action of the panel ends in one of these calls; the owner renders the
// previews and applies the effect. All required.
class FilterPreviewVCDelegate {
public:
    virtual ~FilterPreviewVCDelegate() = default;

    virtual void on_filter_preview_apply(FilterPreviewVC& panel) = 0;
    virtual void on_preset_preview_apply(FilterPreviewVC& panel) = 0;
    virtual void on_filter_preview_cancel(FilterPreviewVC& panel) = 0;
    virtual void on_preset_preview_cancel(FilterPreviewVC& panel) = 0;
    // A committed slider change: render a new preview.
    virtual void on_filter_preview_param_did_change(FilterPreviewVC& panel) = 0;
    // A slider moved under the user's finger (the adjust panel's, which the
    // picture follows): once no render reads the parameters, the owner has
    // the panel write the moved values (FilterPreviewVC::commitMovedSliders)
    // and renders them.
    virtual void on_filter_preview_sliders_moving(FilterPreviewVC& panel) = 0;
    virtual void on_filter_preview_random_clicked(FilterPreviewVC& panel) = 0;
    virtual bool on_filter_preview_can_back_click(FilterPreviewVC& panel) = 0;
    virtual bool on_filter_preview_can_forward_click(FilterPreviewVC& panel) = 0;
    virtual void on_filter_preview_back_clicked(FilterPreviewVC& panel) = 0;
    virtual void on_filter_preview_forward_clicked(FilterPreviewVC& panel) = 0;
    // Opens the mask painter.
    virtual void showGLPaintingAnimated(bool animated) = 0;
    // The responder that receives the device's shakes, when the owner is a
    // screen: Random mode makes it first responder. Null: no shakes.
    virtual ui::Responder* shakeResponder() { return nullptr; }
};
