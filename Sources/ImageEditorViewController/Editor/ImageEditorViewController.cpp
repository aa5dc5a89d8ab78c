#include "ImageEditorViewController/Editor/ImageEditorViewController.h"

#include "ImageEditorViewController/Adjusters/ImageAdjusterGamma.h"
#include "ImageEditorViewController/Editor/ImageEditorInterface.h"
#include "ImageEditorViewController/ToolSelectViewController/ToolSelectInterfaces.h"

#include "graphics/UIImage+VUZOptimizations.h"

#include "uikit/Device.h"

#include "foundation/NotificationCenter.h"
#include "foundation/RunLoop.h"

#include <cstdio>

namespace {

constexpr double kToolbarsSeconds = 0.3;
// Below these on-screen sides a zoom-out stops: a wide picture's width, a tall one's height.
constexpr gfx::Float kMinimumWideWidth = 288;
constexpr gfx::Float kMinimumTallHeight = 230.4f;
// The fitting's smallest scale keeps this much of the picture on screen.
constexpr gfx::Float kMinimumFitWidth = 320;
constexpr gfx::Float kMinimumFitHeight = 256;
constexpr gfx::Float kMinimumFitShare = 0.9f;

}  // namespace

ImageEditorViewController::ImageEditorViewController() : ZoomViewController(std::string(kNibName))
{
    registerImageEditorInterface();
    registerToolSelectInterfaces();
}

ImageEditorViewController::~ImageEditorViewController()
{
    orientation_observation_ = {};
    if (generating_orientation_notifications_)
        ui::Device::currentDevice().endGeneratingDeviceOrientationNotifications();
    fnd::RunLoop::main().cancelPreviousPerformRequests(this);
    if (image_adjuster_)
        image_adjuster_->cancel_background_thread();
}

void ImageEditorViewController::viewDidLoad()
{
    ZoomViewController::viewDidLoad();
    setMode(kModePreview);
    comparing_preview_enabled_ = false;
    m_is_hide_toolbars_allowed = true;
    ImageAdjuster::build_tables();
    canvas->setDelegate(weakSelf<CanvasDelegate>());
    m_is_main_image_saved = 1;
    make_image_service_select_vc();
    ui::Device::currentDevice().beginGeneratingDeviceOrientationNotifications();
    generating_orientation_notifications_ = true;
    orientation_observation_ =
        fnd::NotificationCenter::defaultCenter().observe(ui::kDeviceOrientationDidChangeNotification, nullptr,
                                                         [this](const fnd::Notification&) { orientationChanged(); });
}

void ImageEditorViewController::viewWillAppear(bool animated)
{
    ZoomViewController::viewWillAppear(animated);
    if (!m_image)
        view()->addSubview(waiting_view);
}

// ---- the image

void ImageEditorViewController::setImage(gfx::ImageRef image)
{
    view();
    waiting_view->removeFromSuperview();
    m_image = std::move(image);
    make_image_preview();
    if (m_image) {
        char size[48];
        std::snprintf(size, sizeof size, "%zdx%zd", ssize_t(m_image->pixelWidth()), ssize_t(m_image->pixelHeight()));
        lbl_image_size->setText(size);
    }
    set_image(m_image, controlled_view(), false);
    if (image_adjuster_) {
        image_adjuster_->setImage(m_image_preview);
        image_adjuster_->setMain_image(m_image);
    }
}

void ImageEditorViewController::make_image_preview()
{
    m_image_preview = m_image
        ? UIImageVUZOptimizations::scaleAndRotateImage(m_image, m_image_preview_size.height, m_image_preview_size.width)
        : nullptr;
}

void ImageEditorViewController::setHas_changed(bool changed)
{
    m_has_changed = changed;
    if (btn_undo)
        btn_undo->setEnabled(changed);
}

gfx::ImageRef ImageEditorViewController::get_result_image()
{
    if (m_mode == kModePaint)
        return canvas->get_image();
    if (m_mode == kModeRotate)
        return get_rotate_result_image();
    return img_canvas->image();
}

void ImageEditorViewController::reset(const gfx::ImageRef& image)
{
    setMode(kModePreview);
    setImage(image);
    set_image(image, controlled_view(), true);
    setHas_changed(false);
}

// ---- fitting and zoom

gfx::Float ImageEditorViewController::top_toolbar_height() const
{
    return main_toolbar && !m_toolbars_hidden ? main_toolbar->frame().height() : 0;
}

gfx::Float ImageEditorViewController::bottom_toolbar_height() const
{
    return m_cur_toolbar && !m_toolbars_hidden ? m_cur_toolbar->frame().height() : 0;
}

void ImageEditorViewController::set_image(const gfx::ImageRef& image, const ui::ViewRef& target, bool fit,
                                          bool /*animated*/)
{
    set_image(image, target, fit);
}

void ImageEditorViewController::set_image(const gfx::ImageRef& image, const ui::ViewRef& target, bool fit)
{
    if (!image || !target)
        return;
    gfx::Float w = gfx::Float(image->pixelWidth()), h = gfx::Float(image->pixelHeight());
    // A canvas turned a quarter to follow the device shows the picture
    // upright only with its sides exchanged.
    if (canvas_follows_device())
        std::swap(w, h);
    target->setBounds(gfx::Rect(0, 0, w, h));
    if (target == img_canvas) {
        img_canvas->setImage(image);
    } else if (target == canvas) {
        canvas->setBack_texture(image);
        // Laid down now rather than at the next display, so that the
        // composite is the picture even before the canvas was drawn.
        canvas->clear();
    }
    if (fit)
        fit_view(*target);
    center_canvas(target);
    if (target == canvas)
        canvas->setDraw_radius(kBrushRadius / scale());
}

void ImageEditorViewController::fit_view(const ui::View& target)
{
    const gfx::Size size = target.bounds().size;
    const gfx::Rect screen = view()->bounds();
    const gfx::Float area = screen.height() - top_toolbar_height() - bottom_toolbar_height();
    if (size.width <= 0 || size.height <= 0 || area <= 0)
        return;
    const gfx::Float shape = size.width / size.height, room = screen.width() / area;
    if (shape == room)
        return;
    const bool wide = shape > room;
    const float fitted = float(wide ? screen.width() / size.width : area / size.height);
    if (scale_min() > fitted)
        setScale_min(scale_min() / 2);
    if (fitted <= 1)
        setScale_min(float(wide ? kMinimumFitWidth / size.width : kMinimumFitHeight / size.height) *
                     float(kMinimumFitShare));
    setScale_with_bounds_test(fitted);
}

void ImageEditorViewController::center_canvas(const ui::ViewRef& target)
{
    if (!target)
        return;
    const gfx::Rect screen = view()->bounds();
    const gfx::Float top = top_toolbar_height(), bottom = bottom_toolbar_height();
    target->setCenter(gfx::Point(screen.midX(), top + (screen.height() - top - bottom) / 2));
}

void ImageEditorViewController::setScale(float new_scale)
{
    const ui::ViewRef& target = controlled_view();
    if (target && scale() > 0) {
        const float ratio = new_scale / scale();
        if (ratio < 1 && new_scale < 1) {
            const gfx::Size frame = target->frame().size;
            const gfx::Float w = frame.width * ratio, h = frame.height * ratio;
            if ((w >= h && w < kMinimumWideWidth) || (h > w && h < kMinimumTallHeight))
                return;
        }
    }
    ZoomViewController::setScale(new_scale);
    if (crop_view)
        crop_view->setScale(new_scale);
}

void ImageEditorViewController::setControlled_view(ui::ViewRef new_view)
{
    const bool changed = new_view != controlled_view();
    img_canvas->removeFromSuperview();
    canvas->removeFromSuperview();
    ZoomViewController::setControlled_view(new_view);
    if (!new_view)
        return;
    // The zoom scales the controlled view's transform relative to the current
    // scale, so a view that takes over starts at that scale and turn.
    if (changed)
        new_view->setTransform(gfx::AffineTransform::makeScale(scale(), scale()).rotatedBy(m_canvas_rotation_angle));
    view()->addSubview(new_view);
    view()->sendSubviewToBack(new_view.get());
    view()->sendSubviewToBack(m_background.get());
}

// ---- modes

void ImageEditorViewController::setMode(int32_t new_mode)
{
    view();
    m_new_mode = new_mode;
    m_continue_selector = &ImageEditorViewController::continue_set_mode;
    apply_adjusment();
}

void ImageEditorViewController::apply_adjusment()
{
    if (m_continue_selector)
        (this->*m_continue_selector)();
}

void ImageEditorViewController::continue_set_mode()
{
    mode_cleanup();
    m_mode = m_new_mode;
    // Before the set-up: an adjuster's reset shows its picture fitted in the
    // controlled view, which must be the photo view by then.
    if (m_mode >= kModePreview && m_mode <= kModeGamma)
        setControlled_view(img_canvas);
    switch (m_mode) {
    case kModePreview: setCur_toolbar(nullptr); break;
    case kModeRotate:
        setCur_toolbar(tbr_rotate);
        m_lbl_tool_name->setText("Rotate");
        break;
    case kModeCrop:
        setCur_toolbar(tbr_crop);
        m_lbl_tool_name->setText("Crop");
        setCrop_rotate_degree_step(kCropCoarseTurnStep);
        m_crop_view_rotation_angle = 0;
        break;
    case kModeAlignment: setCur_toolbar(tbr_alignment); break;
    case kModeGamma:
        set_image_adjuster(std::make_shared<ImageAdjusterGamma>());
        m_lbl_tool_name->setText("Gamma");
        break;
    case kModePaint: setup_paint_mode(); break;
    default: break;
    }
    lbl_image_size->setHidden(m_mode != kModePreview);
    btn_apply->setEnabled(false);
    btn_reset_tool->setEnabled(false);
    mode_init(false);
}

void ImageEditorViewController::mode_cleanup()
{
    comparing_preview_enabled_ = false;
    m_last_crop_rect = gfx::Rect::null();
    crop_drag_corner_idx = -1;
    setCur_toolbar(nullptr);
    if (image_adjuster_) {
        // A run still under way would otherwise deliver into the next mode.
        image_adjuster_->cancel_background_thread();
        image_adjuster_->setDelegate({});
        image_adjuster_ = nullptr;
    }
    m_lbl_tool_name->setText("");
    if (m_mode == kModeRotate || m_mode == kModeAlignment) {
        // The canvas stands upright for the next tool (m_image_at stays for
        // the rotate tool's result, rendered below); an unreleased alignment
        // slider leaves its shading up otherwise.
        if (const ui::ViewRef& target = controlled_view())
            target->setTransform(target->transform().concat(m_image_at.inverted()));
        if (alignment_crop_preview)
            alignment_crop_preview->setHidden(true);
        m_canvas_rotation_angle = 0;
    } else if (m_mode == kModeCrop && crop_view) {
        crop_view->removeFromSuperview();
        crop_view = nullptr;
    }
    setImage(get_result_image());
    m_image_at = gfx::AffineTransform::identity();
}

void ImageEditorViewController::mode_init(bool reset)
{
    if (m_mode == kModeAlignment)
        setup_alignment_mode(reset);
    else if (m_mode == kModeCrop && !reset)
        setup_crop_mode();
    if (!image_adjuster_ && m_mode != kModePaint)
        set_image(m_image, img_canvas, true);
    if (!follows_orientation(m_mode) && m_canvas_rotation_angle != 0) {
        rotate_canvas(-m_canvas_rotation_angle / kPi * 180, false);
        // Back in a mode that follows the device, the canvas turns again.
        m_prev_orientation = 0;
    }
    orientationChanged();
    if (m_mode == kModeAlignment)
        m_image_at = gfx::AffineTransform::identity();
    view()->sendSubviewToBack(m_background.get());
}

bool ImageEditorViewController::follows_orientation(int32_t tool) const
{
    switch (tool) {
    case kModeRotate:
    case kModeCrop:
    case kModeAlignment:
    case kModeGamma:
    case 11:
    case 12:
    case 19: return false;
    default: return true;
    }
}

bool ImageEditorViewController::zooms_on_double_tap(int32_t tool) const
{
    return tool == kModeGamma || follows_orientation(tool);
}

// ---- toolbars

void ImageEditorViewController::setCur_toolbar(ui::ViewRef toolbar)
{
    if (toolbar == m_cur_toolbar)
        return;
    if (m_cur_toolbar)
        m_cur_toolbar->removeFromSuperview();
    m_cur_toolbar = std::move(toolbar);
    if (!m_cur_toolbar)
        return;
    const ui::View* picker =
        tool_select_vc_ && tool_select_vc_->isViewLoaded() && tool_select_vc_->view()->superview() == view().get()
        ? tool_select_vc_->view().get()
        : nullptr;
    if (picker)
        view()->insertSubviewBelow(m_cur_toolbar, picker);
    else
        view()->addSubview(m_cur_toolbar);
    const gfx::Size size = m_cur_toolbar->frame().size;
    m_cur_toolbar->setFrame(gfx::Rect(0, view()->bounds().height() - size.height, size.width, size.height));
}

void ImageEditorViewController::setToolbars_hidden(bool hidden)
{
    if (hidden == m_toolbars_hidden)
        return;
    m_toolbars_hidden = hidden;
    const gfx::Float screen_height = view()->bounds().height();
    ui::View::animate(kToolbarsSeconds, [this, hidden, screen_height] {
        gfx::Rect top = main_toolbar->frame();
        top.origin.y = hidden ? -top.height() : 0;
        main_toolbar->setFrame(top);
        if (m_cur_toolbar) {
            gfx::Rect bottom = m_cur_toolbar->frame();
            bottom.origin.y = hidden ? screen_height : screen_height - bottom.height();
            m_cur_toolbar->setFrame(bottom);
        }
        if (m_mode == kModePreview)
            lbl_image_size->setAlpha(hidden ? 0 : 1);
    });
}

void ImageEditorViewController::toggle_toolbars()
{
    if (m_is_hide_toolbars_allowed)
        setToolbars_hidden(!m_toolbars_hidden);
}

void ImageEditorViewController::run_named_animation(const char* name, double seconds, ui::ViewAnimationCurve curve,
                                                    const std::function<void()>& changes)
{
    ui::View::beginAnimations(name);
    ui::View::setAnimationDuration(seconds);
    ui::View::setAnimationCurve(curve);
    ui::View::setAnimationDelegate(this);
    ui::View::setAnimationDidStopSelector(&ImageEditorViewController::animation_did_stop);
    changes();
    ui::View::commitAnimations();
}

void ImageEditorViewController::animation_did_stop(const std::string& animationID, bool /*finished*/, void* /*context*/)
{
    if (animationID == kToolSelectAnimation) {
        // The end of the slide down: the picker is gone and taps toggle again.
        if (tool_select_vc_ && tool_select_vc_->view()->frame().minY() >= view()->bounds().height()) {
            tool_select_vc_->view()->removeFromSuperview();
            m_is_hide_toolbars_allowed = true;
        }
    } else if (animationID == kToolCancelAnimation) {
        view_tool_select->removeFromSuperview();
        view_tool_select->setAlpha(1);
    } else if (animationID == kHideWarningAnimation) {
        warning_view->removeFromSuperview();
    } else if (animationID == kProgressFinishAnimation) {
        finish_hiding_progress();
    } else if (animationID == kCropCancelAnimation) {
        view_crop_proportions->removeFromSuperview();
    }
}
