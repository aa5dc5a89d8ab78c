#pragma once

#include "ImageEditorViewController/Adjusters/ImageAdjuster.h"
#include "ImageEditorViewController/Adjusters/ImageAdjusterDelegate.h"
#include "ImageEditorViewController/Canvas/Canvas.h"
#include "ImageEditorViewController/Canvas/CanvasDelegate.h"
#include "ImageEditorViewController/Editor/AlignmentCropPreview.h"
#include "ImageEditorViewController/ImageEditorViewControllerDelegate.h"
#include "ImageEditorViewController/ToolSelectViewController/ToolSelectViewController.h"
#include "ImageEditorViewController/ToolSelectViewController/ToolSelectViewControllerDelegate.h"
#include "ImageServiceSelectViewController/ImageServiceSelectViewController.h"
#include "ZoomViewController/ZoomViewController.h"

#include "Controls/VTSlider.h"
#include "CropView/CropGeometry.h"
#include "CropView/CropView.h"

#include "uikit/ActionSheet.h"
#include "uikit/AlertView.h"
#include "uikit/BarButtonItem.h"
#include "uikit/ImageView.h"
#include "uikit/Label.h"
#include "uikit/ProgressView.h"
#include "uikit/SegmentedControl.h"
#include "uikit/Toolbar.h"

#include "foundation/ObservationToken.h"
#include "foundation/Value.h"
#include "graphics/Geometry.h"
#include "graphics/Image.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

// A stand-alone editor for one photo: a zoomable canvas between a top toolbar
// (Cancel, Done, Undo, the tool picker, Reset, Apply) and a bottom toolbar of
// the current tool. Each tool is a small integer, the mode: 0 shows the
// photo, 4 is the gamma adjuster, 20 paints on the brush canvas; the others
// only record their identifier here. Long runs show a progress overlay and a
// waiting view that holds touches back.
//
// The caller sets image_preview_size, then the image and the delegate, and
// stores the starting image with undo_save_image so that Undo can return to
// it. Main thread only; file steps run on threads of their own and report
// back on the main loop.
class ImageEditorViewController : public ZoomViewController,
                                  public ui::AlertViewDelegate,
                                  public ImageAdjusterDelegate,
                                  public ToolSelectViewControllerDelegate,
                                  public CanvasDelegate,
                                  public ui::ActionSheetDelegate,
                                  public ImageServiceSelectViewControllerDelegate {
public:
    static constexpr std::string_view kNibName = "ImageEditorViewController";
    // The user default that lets the canvas turn with the device (absent: no).
    static constexpr std::string_view kAutorotateCanvasKey = "autorotate_canvas";
    // The starting image, after the Documents folder's path.
    static constexpr std::string_view kUndoImageName = "/undo0.dat";
    static constexpr std::string_view kBrushMaskImageName = "brush_mask.png";

    // The tools: their identifiers are what the picker hands back.
    enum Mode : int32_t {
        kModePreview = 0,
        kModeRotate = 1,
        kModeCrop = 2,
        kModeAlignment = 3,
        kModeGamma = 4,
        kModePaint = 20,
    };

    ImageEditorViewController();
    ~ImageEditorViewController() override;

    // ---- what the caller sets
    const gfx::ImageRef& image() const { return m_image; }
    // Keeps the image, makes its reduced copy for the adjusters' previews,
    // shows it (unfitted) and takes the waiting view away.
    void setImage(gfx::ImageRef image);
    gfx::Size image_preview_size() const { return m_image_preview_size; }
    void setImage_preview_size(gfx::Size size) { m_image_preview_size = size; }
    const gfx::ImageRef& image_preview() const { return m_image_preview; }
    std::shared_ptr<ImageEditorViewControllerDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<ImageEditorViewControllerDelegate> delegate) { m_delegate = std::move(delegate); }

    // ---- state
    int32_t mode() const { return m_mode; }
    // Applies what the current tool holds and switches to `mode`.
    void setMode(int32_t mode);
    bool has_changed() const { return m_has_changed; }
    // Also enables Undo while there is something to undo.
    void setHas_changed(bool changed);
    const ui::ViewRef& cur_toolbar() const { return m_cur_toolbar; }
    // Puts the tool's toolbar at the bottom, below the picker when it is open.
    void setCur_toolbar(ui::ViewRef toolbar);
    bool toolbars_hidden() const { return m_toolbars_hidden; }
    // Slides the top and the tool toolbars off screen or back (0.3 s).
    void setToolbars_hidden(bool hidden);
    const std::shared_ptr<ImageAdjuster>& image_adjuster() const { return image_adjuster_; }
    const gfx::AffineTransform& image_at() const { return m_image_at; }
    float canvas_rotation_angle() const { return m_canvas_rotation_angle; }
    const gfx::ImageRef& image_paint() const { return image_paint_; }
    bool is_applying_changes() const { return m_is_applying_changes; }
    bool comparing_preview_enabled() const { return comparing_preview_enabled_; }
    void setComparing_preview_enabled(bool on) { comparing_preview_enabled_ = on; }
    const std::shared_ptr<ToolSelectViewController>& tool_select_vc() const { return tool_select_vc_; }
    // The progress overlay of a full-size run (null when none is up).
    const ui::ViewRef& alert_applying_changes() const { return alert_applying_changes_; }
    const std::shared_ptr<ui::Label>& lbl_applying_progress() const { return lbl_applying_progress_; }
    const std::shared_ptr<ui::ProgressView>& prg_applying_progress() const { return prg_applying_progress_; }

    // ---- zoom (the base's, with the editor's limits)
    // Refuses a zoom-out that would leave the picture narrower than 288
    // points (wide pictures) or lower than 230.4 (tall ones); the crop
    // overlay follows the scale.
    void setScale(float scale) override;
    using ZoomViewController::setScale;
    // Shows exactly the new view (the photo or the brush canvas) behind the toolbars.
    void setControlled_view(ui::ViewRef view) override;

    // ---- steps the tools share
    // Shows `image` in `view` (the photo view or the brush canvas), fitted
    // between the toolbars when `fit`. Nothing for a null image.
    void set_image(const gfx::ImageRef& image, const ui::ViewRef& view, bool fit);
    // The same; the flag is kept for callers that animate and changes nothing.
    void set_image(const gfx::ImageRef& image, const ui::ViewRef& view, bool fit, bool animated);
    // Centres the view between the toolbars.
    void center_canvas(const ui::ViewRef& view);
    // What the editor hands out: the painting in mode 20, the photo view's
    // picture otherwise.
    gfx::ImageRef get_result_image();
    void mode_cleanup();
    void mode_init(bool reset);
    // Mode 0 with `image` as the new starting point (nothing changed).
    void reset(const gfx::ImageRef& image);
    // Turns the canvas by `degrees` (0.3 s). `recorded` turns are the user's
    // and go into the image's turns; turns that follow the device do not.
    void rotate_canvas(float degrees, bool recorded = true);
    // Follows the device when "autorotate_canvas" is on and the mode allows.
    void orientationChanged();
    // Shows the warning view below the top toolbar for 5 s (nothing calls it yet).
    void display_warning();
    void hide_warning();
    void show_tool_select_dialog(bool show);

    // ---- applying (the full-size runs, the adjusters, the paint mode)
    void set_image_adjuster(std::shared_ptr<ImageAdjuster> adjuster);
    void continue_apply_touched(bool stop_waiting_first);
    void continue_reset_tool(bool stop_waiting_first);
    ui::ViewRef createProgressView();
    void hide_progress();
    void show_waiting();
    void stop_waiting();

    // ---- the starting image file
    static std::string undo_get_image_path();
    // Stores the starting image (JPEG 0.9) on a thread of its own; the file
    // is replaced whole or not at all.
    void undo_save_image(const gfx::ImageRef& image);
    // Reads the starting image back on a thread and, on the main loop, returns
    // to it; the waiting view goes away in every case.
    void undo_get_image();

    // ---- files and export: the working image file, the save sheet, and the
    // album, clipboard and upload it offers
    // The working image (PNG) and, while an album save runs, its parked copy
    // (JPEG), after the Documents folder's path.
    static constexpr std::string_view kMainImageName = "/main_image.dat";
    static constexpr std::string_view kParkedImageName = "/tmp_m_image.dat";
    static std::string get_main_image_path();
    static std::string parked_image_path();
    // Stores `image` on a thread; the progress overlay stays until it is written.
    void save_main_image();
    // Reads the stored working image on a thread into `image` (not through the
    // setter) and runs the pending reset, else the pending apply. A missing or
    // unreadable file leaves both pending.
    void load_main_image();
    // What waits for load_main_image: the tool's reset (first) or an apply.
    void wait_for_main_image(bool reset_tool, bool apply);
    bool is_main_image_saved() const { return m_is_main_image_saved != 0; }
    const std::shared_ptr<ui::ActionSheet>& save_sheet() const { return sheet_save_options; }
    const std::shared_ptr<ImageServiceSelectViewController>& image_service_select_vc() const
    {
        return image_service_select_vc_;
    }
    void on_save_results_touched();
    void on_write_to_saved_photos_touched();
    void on_select_image_service_touched();
    void on_copy_to_clipboard_touched();
    // Whether a route to the internet exists now (the flags of 0.0.0.0);
    // unreadable flags are said on standard output and count as offline.
    static bool connectedToNetwork();
    void actionSheetClickedButtonAtIndex(ui::ActionSheet& sheet, int buttonIndex) override;
    void imageServiceSelectViewControllerDidCancel(ImageServiceSelectViewController& chooser) override;

    // ---- actions
    void on_cancel_touched();
    void on_done_touched();
    void on_undo_touched();
    void on_tool_touched();
    void on_apply_touched();
    void on_reset_tool_touched();
    void on_tool_preview_touched();
    void on_tool_rotate_touched();
    void on_tool_crop_touched();
    void on_tool_alignment_touched();
    void on_tool_gamma_touched();
    void on_tool_exposure_touched();
    void on_tool_shadows_highlights_touched();
    void on_tool_shadows_touched();
    void on_tool_highlights_touched();
    void on_tool_brightness_contrast_touched();
    void on_tool_hsl_touched();
    void on_tool_sharpen_touched();
    void on_tool_denoise_touched();
    void on_tool_color_balance_touched();
    void on_tool_levels_touched();
    void on_tool_color_temperature_touched();
    void on_tool_paint_touched();
    void on_tool_cancel_touched();
    void on_paint_mode_value_changed(ui::Control* sender);
    void on_paint_texture_value_changed(ui::Control* sender);
    void on_upload_image_touched();

    // ---- the geometry tools: rotate and flip (mode 1), crop (mode 2) and
    // alignment (mode 3). Nothing renders until the result is asked for or
    // the crop is performed.
    void on_rotate_cw_touched();
    void on_rotate_ccw_touched();
    void on_flip_x_touched();
    void on_flip_y_touched();
    // The canvas image under the turns and mirrors made in mode 1.
    gfx::ImageRef get_rotate_result_image();
    // Cuts the part under the crop frame out of the picture turned against
    // the frame (Apply in mode 2, or "Yes" to "Perform crop?").
    void on_crop_touched();
    bool is_crop_rect_intersects_image();
    void on_crop_rotate_left_touched();
    void on_crop_rotate_right_touched();
    void on_crop_rotate_degree_touched();
    void setCrop_rotate_degree_step(float step);
    // The dragged corner (-1 none), drawn enlarged by the frame.
    void setCrop_drag_corner_idx(int32_t index);
    void rotate_crop_view(float degrees);
    void set_crop_view_needs_display_guides(bool on);
    void update_crop_view_anchor_point();
    void on_crop_proportions_touched();
    void on_crop_proportions_cancel_touched();
    void on_crop_proportions_free_touched();
    void on_crop_proportions_1x1_touched();
    void on_crop_proportions_2x3_touched();
    void on_crop_proportions_3x2_touched();
    void on_crop_proportions_3x4_touched();
    void on_crop_proportions_4x3_touched();
    void on_crop_proportions_9x16_touched();
    void on_crop_proportions_16x9_touched();
    void on_crop_proportions_image_size_touched();
    void on_alignment_value_changed(ui::Control* sender);
    void on_alignment_touch_up_inside(ui::Control* sender);
    // The largest upright rectangle of `rect`'s proportions, centred on it,
    // that stays inside it when turned by `angle` radians: the first of a
    // series shrinking by 10 points of width a step; null when none wider
    // and higher than 1 point fits.
    static gfx::Rect find_max_inscribed_insetted_rect_of_rect(const gfx::Rect& rect, float angle);
    const std::shared_ptr<CropView>& crop_overlay() const { return crop_view; }
    float crop_turn_step() const { return crop_rotate_degree_step; }
    float crop_frame_angle() const { return m_crop_view_rotation_angle; }
    int32_t crop_dragged_corner() const { return crop_drag_corner_idx; }
    const gfx::Rect& last_crop_rect() const { return m_last_crop_rect; }
    const std::shared_ptr<ui::AlertView>& perform_crop_alert() const { return alert_perform_crop; }
    const std::shared_ptr<VTSlider>& alignment_slider() const { return sld_alignment_angle; }
    const std::shared_ptr<AlignmentCropPreview>& alignment_preview() const { return alignment_crop_preview; }

    // ---- view controller
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void touchesBegan(const ui::TouchSet& touches, const ui::Event& event) override;
    void touchesMoved(const ui::TouchSet& touches, const ui::Event& event) override;
    void touchesEnded(const ui::TouchSet& touches, const ui::Event& event) override;

    // ---- answers
    void alertViewClickedButtonAtIndex(ui::AlertView& alert, int buttonIndex) override;
    void image_adjuster_did_begin_adjust(ImageAdjuster& adjuster, bool is_long) override;
    void image_adjuster_did_end_adjust(ImageAdjuster& adjuster, const gfx::ImageRef& result_image,
                                       bool is_main) override;
    void image_adjuster_main_image_adjust_did_begin(ImageAdjuster& adjuster) override;
    void on_main_image_percent_complete(float fraction) override;
    void image_adjuster_main_image_adjust_did_end(ImageAdjuster& adjuster, const gfx::ImageRef& image) override;
    void tool_select_view_controller_tool_did_selected(ToolSelectViewController& picker, int32_t identifier) override;
    void tool_select_view_controller_on_cancel(ToolSelectViewController& picker) override;
    void canvas_painting_did_begin(Canvas& canvas) override;

    // ---- outlets (the interface "ImageEditorViewController" connects them)
    std::shared_ptr<ui::Label> m_lbl_tool_name;
    std::shared_ptr<ui::Toolbar> tbr_rotate;
    std::shared_ptr<ui::Toolbar> tbr_crop;
    std::shared_ptr<ui::Toolbar> tbr_alignment;
    std::shared_ptr<ui::Toolbar> tbr_paint;
    std::shared_ptr<ui::Toolbar> main_toolbar;
    std::shared_ptr<ui::BarButtonItem> btn_cancel;
    std::shared_ptr<ui::BarButtonItem> btn_done;
    std::shared_ptr<ui::ImageView> img_canvas;
    ui::ViewRef waiting_view;
    std::shared_ptr<ui::BarButtonItem> btn_crop_proportions;
    std::shared_ptr<ui::BarButtonItem> btn_rotate_degree;
    ui::ViewRef view_crop_proportions;
    ui::ViewRef view_tool_select;
    std::shared_ptr<ui::Label> lbl_alignment_angle;
    std::shared_ptr<Canvas> canvas;
    std::shared_ptr<ui::SegmentedControl> seg_paint_mode;
    std::shared_ptr<ui::SegmentedControl> seg_paint_texture;
    std::shared_ptr<ui::Label> lbl_image_size;
    std::shared_ptr<ui::ProgressView> prg_background_adjustment;
    std::shared_ptr<ui::BarButtonItem> btn_reset_tool;
    std::shared_ptr<ui::BarButtonItem> btn_apply;
    std::shared_ptr<ui::BarButtonItem> btn_undo;
    ui::ViewRef warning_view;
    ui::ViewRef comparing_view;
    std::shared_ptr<ui::ImageView> comparing_image_view;
    std::shared_ptr<ui::ImageView> m_background;

private:
    using Step = void (ImageEditorViewController::*)();

    // ---- the geometry tools' own steps
    void mirror_canvas(float sx, float sy);
    void geometry_tool_changed();
    void setup_crop_mode();
    void reset_crop_mode();
    void choose_crop_proportions(int preset, const char* image_name);
    // The crop drag, from the touch handlers in mode 2: true when it took the touches.
    bool crop_touches_began(const ui::TouchSet& touches);
    bool crop_touches_moved(const ui::TouchSet& touches);
    void crop_touches_ended();
    // The canvas turned back by the crop frame's angle, and the frame's
    // rectangle on it (null when there is no frame or picture).
    std::optional<CropCanvas> crop_canvas() const;
    // Done's question: true when it was asked and Done waits for the answer.
    bool ask_perform_crop();
    // Done past the crop question: hands the result to the owner.
    void finish_done();
    // Builds the slider and the hidden preview; a reset also stands the canvas upright.
    void setup_alignment_mode(bool reset);
    // Takes the tool's turns and mirrors (m_image_at) off the canvas view's transform.
    void remove_image_turns_from_canvas();

    // The angles' pi, as the turns have always used it.
    static constexpr float kPi = 3.1415927f;
    // The paint brush's radius on screen, in points, whatever the zoom.
    static constexpr float kBrushRadius = 20;
    static constexpr const char* kHideWarningAnimation = "hide_warning";
    static constexpr const char* kToolSelectAnimation = "tool_select_dialog_hide";
    static constexpr const char* kToolCancelAnimation = "tool_cancel";
    static constexpr const char* kProgressStartAnimation = "ImageEditorProgressStart";
    static constexpr const char* kProgressFinishAnimation = "ImageEditorProgressFinish";
    static constexpr const char* kCropCancelAnimation = "crop_cancel";

    // Performs m_continue_selector: the step that waits for the current tool.
    void apply_adjusment();
    void continue_set_mode();
    void continue_tool_touched();
    // True when the mode turns the canvas with the device.
    bool follows_orientation(int32_t mode) const;
    // True while the canvas is turned a quarter with the device: the mode
    // follows it, "autorotate_canvas" is on and the device is in landscape.
    bool canvas_follows_device() const;
    // True when a double tap fits the picture again in the mode.
    bool zooms_on_double_tap(int32_t mode) const;
    // The heights the fitting leaves out: the top and the tool toolbars on screen.
    gfx::Float top_toolbar_height() const;
    gfx::Float bottom_toolbar_height() const;
    // Scales the view to fill the room between the toolbars (see set_image).
    void fit_view(const ui::View& target);
    void select_tool_from_panel(int32_t tool);
    // Shows an adjuster's result in the photo view, at the same size on
    // screen when it is a preview of another size.
    void show_adjuster_result(const gfx::ImageRef& result, bool fit);
    // Runs what waited for the current apply (the tool picker); false when nothing did.
    bool run_pending_continuations();
    void finish_hiding_progress();
    // The picture the adjusters preview on: the image fitted into image_preview_size.
    void make_image_preview();
    // The paint mode's set-up: the brush canvas over the image.
    void setup_paint_mode();
    void toggle_toolbars();
    void preview_after_drag();
    // Changes made by `changes` animate under `name`; their end reaches animation_did_stop.
    void run_named_animation(const char* name, double seconds, ui::ViewAnimationCurve curve,
                             const std::function<void()>& changes);
    void animation_did_stop(const std::string& animationID, bool finished, void* context);

    // ---- files and export
    void make_image_service_select_vc();
    // The album save, the upload and the copy that waited for an apply, in
    // that order; false when none did.
    bool run_pending_exports();
    // Runs `step` now, or, when the adjuster holds unapplied changes, applies
    // them and marks `waits_for_apply` so that the step follows the apply.
    void run_after_apply(Step step, bool& waits_for_apply);
    void continue_write_to_saved_photos();
    // Parks `image` when `result` is another picture, then writes `result` to the album.
    void save_result(const gfx::ImageRef& result);
    void write_result_to_album(const gfx::ImageRef& result, bool image_parked);
    void image_did_finish_saving(bool image_parked, bool saved);
    void finish_album_save(bool saved);
    void continue_copy_to_clipboard();
    void copy_to_clipboard_finished();
    void continue_select_image_service();
    // The waiting view on top with its spinner: a save or copy runs.
    void show_waiting_view();

    // ---- state, as the design declares it
    std::shared_ptr<ImageAdjuster> image_adjuster_;
    int32_t m_mode = kModePreview;
    bool m_has_changed = false;
    ui::ViewRef m_cur_toolbar;
    bool m_toolbars_hidden = false;
    gfx::ImageRef m_image;
    gfx::ImageRef m_image_preview;
    gfx::Size m_image_preview_size;
    gfx::AffineTransform m_image_at;
    float crop_rotate_degree_step = 5;
    std::shared_ptr<CropView> crop_view;
    bool m_is_crop_drag_began = false;
    int32_t crop_drag_corner_idx = -1;
    gfx::Rect m_last_crop_rect = gfx::Rect::null();
    std::shared_ptr<ui::AlertView> alert_perform_crop;
    float m_crop_view_rotation_angle = 0;
    gfx::Point m_crop_rect_pos_drag_begin;
    gfx::Point m_crop_rect_pos_drag_end;
    std::shared_ptr<ToolSelectViewController> tool_select_vc_;
    float m_alignment_prev_on_value_changed_value = 0;
    std::shared_ptr<VTSlider> sld_alignment_angle;
    std::shared_ptr<AlignmentCropPreview> alignment_crop_preview;
    gfx::Rect m_canvas_frame;
    float m_canvas_rotation_angle = 0;
    gfx::ImageRef image_paint_;
    // Its result would start the paint mode; nothing makes one.
    std::shared_ptr<ImageAdjuster> adj_hsl;
    std::weak_ptr<ImageEditorViewControllerDelegate> m_delegate;
    bool m_is_applying_changes = false;
    int32_t m_new_mode = kModePreview;
    Step m_continue_selector = nullptr;
    std::shared_ptr<ui::AlertView> alert_want_apply;
    bool m_need_continue_tool_touched = false;
    bool m_need_continue_write_to_saved_photos = false;
    ui::ViewRef alert_applying_changes_;
    std::shared_ptr<ui::Label> lbl_applying_progress_;
    std::shared_ptr<ui::ProgressView> prg_applying_progress_;
    std::shared_ptr<ui::AlertView> alert_sure_to_undo;
    bool m_touch_has_moved = false;
    bool comparing_preview_enabled_ = false;
    bool m_is_hide_toolbars_allowed = true;
    // No write of the working image file is under way.
    uint32_t m_is_main_image_saved = 1;
    bool m_need_continue_reset_tool = false;
    bool m_need_continue_apply_touched = false;
    std::shared_ptr<ui::ActionSheet> sheet_save_options;
    bool m_need_continue_select_image_service = false;
    bool m_need_continue_copy_to_clipboard = false;
    std::shared_ptr<ImageServiceSelectViewController> image_service_select_vc_;
    // The parked working image's JPEG, kept until it is back in `image`: the
    // file is only its spare copy.
    fnd::Data m_parked_image_jpeg;
    int32_t m_prev_orientation = 0;

    // Ends with the editor, before the members its block uses.
    fnd::ObservationToken orientation_observation_;
    bool generating_orientation_notifications_ = false;
};
