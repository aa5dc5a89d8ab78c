// The crop frame of the crop mode: its place over the picture, its turns,
// its proportion presets and its size typed on the keypad. The frame's
// gestures and the crop itself have files of their own.

#include "KestrovaViewController/KestrovaViewController.h"

#include "CropView/CropGeometry.h"
#include "CropView/CropView.h"
#include "NumericKeyboard/VTNumericKeyboardWithControlsViewController.h"

#include "foundation/NotificationCenter.h"
#include "foundation/RunLoop.h"

#include <algorithm>
#include <utility>

namespace {

constexpr std::string_view kAddCropViewAnimation = "KestrovaViewControllerAddCropViewAnimation";
constexpr std::string_view kCropProportionsOpenAnimation = "KestrovaViewControllerCropProportionsOpenAnimation";
constexpr ui::Float kCropViewSide = 1280;
constexpr double kCropFadeSeconds = 0.5;
constexpr ui::Point kCentreAnchor{0.5f, 0.5f};

void beginFade(std::string_view name)
{
    ui::View::beginAnimations(std::string(name));
    ui::View::setAnimationDuration(kCropFadeSeconds);
    ui::View::setAnimationCurve(ui::ViewAnimationCurve::EaseInOut);
}

}  // namespace

// ---- entering and leaving the mode

void KestrovaViewController::enterCropMode()
{
    if (m_crop_view)
        m_crop_view->removeFromSuperview();
    m_crop_view = nullptr;
    m_iv->setShadow_offset(ui::Size(0, 0));
    crop_drag_corner_idx = -1;
    m_is_crop_drag_began = false;
    m_crop_view_rotation_angle_ = 0;
    setCrop_rotate_degree_step(kCropCoarseTurnStep);
    if (!m_imageViewScaleObservation.isActive()) {
        auto weak = weakSelf<KestrovaViewController>();
        m_imageViewScaleObservation = fnd::NotificationCenter::defaultCenter().observe(
            std::string(VTImageViewScaleDidChange), m_iv.get(), [weak](const fnd::Notification& note) {
                if (auto self = weak.lock())
                    self->vtImageViewScaleDidChange(note);
            });
    }
    // The panel first: it changes the fit rectangle the frame is centred on.
    showViewAsToolbar(m_crop_toolbar);

    m_crop_view = std::make_shared<CropView>(ui::Rect(0, 0, kCropViewSide, kCropViewSide));
    m_crop_view->setAlpha(0);
    beginFade(kAddCropViewAnimation);
    m_crop_view->setAlpha(1);
    ui::View::commitAnimations();
    m_v_result->insertSubviewAbove(m_crop_view, m_iv.get());
    m_crop_view->setImage(m_selected_image);
    placeCropFrameInitially();
}

void KestrovaViewController::placeCropFrameInitially()
{
    m_crop_view->layer().setAnchorPoint(kCentreAnchor);
    centreCropViewOnFitRect();
    const ui::Size c = m_crop_view->bounds().size, r = m_v_result->bounds().size;
    m_crop_view->setCrop_rect(
        ui::Rect(c.width / 2 - r.width / 4, c.height / 2 - r.height / 4, r.width / 2, r.height / 2));
    m_crop_view->setProportions_constrain(m_crop_view->proportions_constrain());
    m_crop_view->setScale(m_iv->scale());
    retitleCropSize();
}

void KestrovaViewController::centreCropViewOnFitRect()
{
    const ui::Rect fit = m_iv->convertRectToView(m_iv->fit_rect(), m_v_result.get());
    m_crop_view->setCenter(ui::Point{fit.midX(), fit.midY()});
}

void KestrovaViewController::retitleCropSize()
{
    if (m_crop_view && m_changeCropResolutionButton_)
        m_changeCropResolutionButton_->setTitle(m_crop_view->cropResolutionText());
}

void KestrovaViewController::leaveCropMode()
{
    if (m_keyboardCropController)
        m_keyboardCropController->hideKeyboardAnimated();
    hideViewToolbar(m_crop_toolbar);
    if (m_crop_view) {
        // The view fades where it is; the end of the fade takes it away.
        ui::View::beginAnimations(std::string(kestrova_animation::kRemoveCropView), m_crop_view.get());
        ui::View::setAnimationDuration(kCropFadeSeconds);
        ui::View::setAnimationCurve(ui::ViewAnimationCurve::EaseInOut);
        ui::View::setAnimationDelegate(this);
        ui::View::setAnimationDidStopSelector(&KestrovaViewController::animationDidStop);
        m_crop_view->setAlpha(0);
        ui::View::commitAnimations();
        fnd::RunLoop::main().cancelPreviousPerformRequests(m_crop_view.get());
        // The fade's context is only a pointer: the view is kept here until
        // its fade ends.
        m_fading_crop_views.push_back(std::exchange(m_crop_view, nullptr));
    }
    crop_drag_corner_idx = -1;
    m_is_crop_drag_began = false;
    m_iv->setShadow_offset(ui::Size(3, 3));
}

void KestrovaViewController::removeFadedCropView(void* cropView)
{
    const auto faded =
        std::find_if(m_fading_crop_views.begin(), m_fading_crop_views.end(),
                     [cropView](const std::shared_ptr<CropView>& view) { return view.get() == cropView; });
    if (faded == m_fading_crop_views.end())
        return;
    (*faded)->removeFromSuperview();
    m_fading_crop_views.erase(faded);
}

// ---- turning the frame

void KestrovaViewController::on_crop_rotate_left_touched() { rotate_crop_view(-m_crop_rotate_degree_step); }
void KestrovaViewController::on_crop_rotate_right_touched() { rotate_crop_view(m_crop_rotate_degree_step); }

void KestrovaViewController::on_crop_rotate_degree_touched()
{
    setCrop_rotate_degree_step(nextCropTurnStep(m_crop_rotate_degree_step));
}

void KestrovaViewController::setCrop_rotate_degree_step(float step)
{
    m_crop_rotate_degree_step = step;
    if (m_btn_rotate_degree)
        m_btn_rotate_degree->setTitle(cropTurnStepTitle(step));
}

void KestrovaViewController::rotate_crop_view(float degrees)
{
    if (!m_crop_view)
        return;
    m_crop_view_rotation_angle_ += degrees;
    ::rotate_crop_view(m_crop_view, m_crop_view_rotation_angle_);
}

void KestrovaViewController::set_crop_view_needs_display_guides(bool on)
{
    ::set_crop_view_needs_display_guides(m_crop_view, on);
}

void KestrovaViewController::update_crop_view_anchor_point()
{
    if (m_crop_view)
        ::update_crop_view_anchor_point(*m_crop_view, m_crop_rect_pos_drag_begin, m_crop_rect_pos_drag_end);
}

void KestrovaViewController::vtImageViewScaleDidChange(const fnd::Notification& notification)
{
    if (notification.object() != m_iv.get() || !m_crop_view)
        return;
    m_crop_view->setScale(m_iv->scale());
    retitleCropSize();
}

// ---- the proportions menu

void KestrovaViewController::on_crop_proportions_touched()
{
    m_view_crop_proportions_->setAlpha(0);
    beginFade(kCropProportionsOpenAnimation);
    m_view_crop_proportions_->setAlpha(1);
    ui::View::commitAnimations();
    view()->addSubview(m_view_crop_proportions_);
}

void KestrovaViewController::on_crop_proportions_cancel_touched()
{
    beginFade(kestrova_animation::kCropProportionsClose);
    ui::View::setAnimationDelegate(this);
    ui::View::setAnimationDidStopSelector(&KestrovaViewController::animationDidStop);
    m_view_crop_proportions_->setAlpha(0);
    ui::View::commitAnimations();
    retitleCropSize();
}

void KestrovaViewController::removeCropProportionsMenu() { m_view_crop_proportions_->removeFromSuperview(); }

void KestrovaViewController::chooseCropProportions(int preset, std::string_view icon)
{
    if (m_crop_view)
        m_crop_view->setProportions_constrain(preset);
    m_btn_crop_proportions->setImage(gfx::Image::named(icon));
    on_crop_proportions_cancel_touched();
}

void KestrovaViewController::on_crop_proportions_free_touched() { chooseCropProportions(0, "free.png"); }
void KestrovaViewController::on_crop_proportions_1x1_touched() { chooseCropProportions(1, "1_1.png"); }
void KestrovaViewController::on_crop_proportions_2x3_touched() { chooseCropProportions(2, "2_3.png"); }
void KestrovaViewController::on_crop_proportions_3x2_touched() { chooseCropProportions(3, "3_2.png"); }
void KestrovaViewController::on_crop_proportions_3x4_touched() { chooseCropProportions(4, "3_4.png"); }
void KestrovaViewController::on_crop_proportions_4x3_touched() { chooseCropProportions(5, "4_3.png"); }
void KestrovaViewController::on_crop_proportions_9x16_touched() { chooseCropProportions(6, "9_16.png"); }
void KestrovaViewController::on_crop_proportions_16x9_touched() { chooseCropProportions(7, "16_9.png"); }
void KestrovaViewController::on_crop_proportions_image_size_touched()
{
    chooseCropProportions(CropView::kImageSizePreset, "img_size.png");
}

// ---- the crop-size keypad

void KestrovaViewController::changeCropResoulutionClick()
{
    if (!m_crop_view)
        return;
    removeCropKeypad();
    hideViewToolbar(m_crop_toolbar);
    m_keyboardCropController = std::make_shared<VTNumericKeyboardWithControlsViewController>(
        VTNumericKeyboardWithControlsViewController::kCropSizeType);
    m_keyboardCropController->setDelegate(weakSelf<VTNumericKeyboardWithControlsViewControllerDelegate>());
    const ui::ViewRef& pad = m_keyboardCropController->view();
    pad->setBackgroundColor(ui::Color::clear());
    m_keyboardCropController->lockImageView()->setImage(m_btn_crop_proportions->currentImage());
    if (m_crop_view->proportions_constrain() != 0)
        m_keyboardCropController->onLockResolutionPressed(nullptr);
    view()->addSubview(pad);
}

void KestrovaViewController::removeCropKeypad()
{
    if (!m_keyboardCropController)
        return;
    m_keyboardCropController->view()->removeFromSuperview();
    m_keyboardCropController = nullptr;
}

void KestrovaViewController::slideCropPanelBack()
{
    m_keyboardCropController->hideKeyboardAnimated();
    showViewAsToolbar(m_crop_toolbar);
}

ui::Size KestrovaViewController::getSizeOfConstraintForKeyboard(VTNumericKeyboardWithControlsViewController& keyboard)
{
    if (&keyboard == m_keyboardResizeController.get())
        return m_selected_image ? m_selected_image->size() : ui::Size{};
    if (&keyboard == m_keyboardCropController.get() && m_crop_view)
        return m_crop_view->cropViewResolutionSize();
    return {};
}

void KestrovaViewController::okPressedWithKeyboard(VTNumericKeyboardWithControlsViewController& keyboard)
{
    if (&keyboard == m_keyboardResizeController.get()) {
        showWaitingWithBlockControls(true);
        fnd::RunLoop::main().performAfterDelay(
            0, weakSelf<KestrovaViewController>(), [](KestrovaViewController& c) { c.applyResizeImage(); },
            "applyResizeImage");
        return;
    }
    if (&keyboard != m_keyboardCropController.get() || !m_crop_view)
        return;
    const ui::Size typed = keyboard.getSizeInFields();
    // The panel first: the frame is centred on the fit rectangle the
    // picture was fitted to, the one with the panel.
    slideCropPanelBack();
    const float s = m_crop_view->scale();
    m_crop_view->layer().setAnchorPoint(kCentreAnchor);
    centreCropViewOnFitRect();
    const ui::Size c = m_crop_view->bounds().size;
    const ui::Size size{typed.width * s, typed.height * s};
    m_crop_view->setCrop_rect(
        ui::Rect(c.width / 2 - size.width / 2, c.height / 2 - size.height / 2, size.width, size.height));
    m_crop_view->setProportions_constrain(m_crop_view->proportions_constrain());
    retitleCropSize();
}

void KestrovaViewController::cancelPressedWithKeyboard(VTNumericKeyboardWithControlsViewController& keyboard)
{
    if (&keyboard == m_keyboardCropController.get())
        slideCropPanelBack();
    // The resize panel's Cancel (Escape; its button is Done) leaves the tool.
    else if (&keyboard == m_keyboardResizeController.get() && m_tool == kToolResize)
        on_tool_done_touched();
}

std::optional<ui::Float>
KestrovaViewController::panelCentreXForKeyboard(VTNumericKeyboardWithControlsViewController& keyboard)
{
    // Over the picture, as the crop panel it stands in for, clear of the
    // docked browser.
    if (&keyboard != m_keyboardCropController.get())
        return std::nullopt;
    return areaLeftOfSidePanel().midX();
}

void KestrovaViewController::didHideKeyboard(VTNumericKeyboardWithControlsViewController& keyboard)
{
    if (&keyboard == m_keyboardCropController.get())
        removeCropKeypad();
}
