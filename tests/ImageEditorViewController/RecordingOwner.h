#pragma once

#include "ImageEditorViewController/FilterPreviewVC.h"

#include "uikit/Responder.h"

#include <string>
#include <vector>

// An owner that notes every call the panel makes, by its message name.
struct RecordingOwner : FilterPreviewVCDelegate {
    std::vector<std::string> calls;
    bool canBack = true;
    bool canForward = true;
    ui::Responder* shakeTarget = nullptr;

    void on_filter_preview_apply(FilterPreviewVC&) override { calls.push_back("apply"); }
    void on_preset_preview_apply(FilterPreviewVC&) override { calls.push_back("preset apply"); }
    void on_filter_preview_cancel(FilterPreviewVC&) override { calls.push_back("cancel"); }
    void on_preset_preview_cancel(FilterPreviewVC&) override { calls.push_back("preset cancel"); }
    void on_filter_preview_param_did_change(FilterPreviewVC&) override { calls.push_back("param changed"); }
    // As an owner with no render running: the moved values go in at once.
    void on_filter_preview_sliders_moving(FilterPreviewVC& panel) override
    {
        calls.push_back("sliders moving");
        panel.commitMovedSliders();
    }
    void on_filter_preview_random_clicked(FilterPreviewVC&) override { calls.push_back("random"); }
    bool on_filter_preview_can_back_click(FilterPreviewVC&) override { return canBack; }
    bool on_filter_preview_can_forward_click(FilterPreviewVC&) override { return canForward; }
    void on_filter_preview_back_clicked(FilterPreviewVC&) override { calls.push_back("back"); }
    void on_filter_preview_forward_clicked(FilterPreviewVC&) override { calls.push_back("forward"); }
    void showGLPaintingAnimated(bool animated) override { calls.push_back(animated ? "paint animated" : "paint"); }
    ui::Responder* shakeResponder() override { return shakeTarget; }
};
