// The parts of the main screen others use as services: the waiting view and
// the activity indicator, the toolbars and the image's fit rectangle, the
// tools popover, the effect browser's panels, and the one place every
// animation of the controller ends.

#include "KestrovaViewController/KestrovaViewController.h"
#include "KestrovaViewController/MenuDismissLayer.h"

#include "CropView/CropView.h"
#include "NumericKeyboard/VTNumericKeyboardWithControlsViewController.h"

#include "uikit/ActivityIndicatorView.h"
#include "uikit/ViewBuilders.h"

#include "foundation/RunLoop.h"
#include "foundation/UserDefaults.h"

#include <initializer_list>

namespace {

constexpr int kActivityIndicatorTag = 200;
constexpr int kActivityBackgroundTag = 201;
constexpr double kEnableInteractionDelay = 0.1;
constexpr double kToolsMenuFadeSeconds = 0.5;
// The side panel's browser starts this far beyond the right edge.
constexpr ui::Float kBrowserSlideMargin = 26;
constexpr ui::Float kScreenHeight = 768;
constexpr ui::Float kNoBottomToolbarHeight = 5;
// Between the fitted photo and the image area's edges (or the side panel).
constexpr ui::Float kFitMargin = 5;
// The image area's width while the docked browser lies over its right part.
constexpr ui::Float kImageAreaWidthBesidePanel = 760;

void moveBy(ui::View& view, ui::Float dx, ui::Float dy)
{
    ui::Rect frame = view.frame();
    frame.origin.x += dx;
    frame.origin.y += dy;
    view.setFrame(frame);
}

}  // namespace

// ---- waiting view and activity indicator

void KestrovaViewController::showWaitingWithBlockControls(bool block)
{
    const ui::ViewRef& root = view();
    if (block) {
        if (m_waiting_view->superview() == root.get())
            return;
        root->setUserInteractionEnabled(false);
        m_waiting_view->removeFromSuperview();
        root->addSubview(m_waiting_view);
        return;
    }
    if (m_waiting_view->superview() == m_v_result.get())
        return;
    root->setUserInteractionEnabled(true);
    m_waiting_view->removeFromSuperview();
    m_v_result->insertSubviewAbove(m_waiting_view, m_iv.get());
}

void KestrovaViewController::hideWaiting()
{
    m_waiting_view->removeFromSuperview();
    fnd::RunLoop::main().performAfterDelay(
        kEnableInteractionDelay, weakSelf<KestrovaViewController>(),
        [](KestrovaViewController& c) { c.enableInteraction(); }, "enableInteraction");
}

void KestrovaViewController::enableInteraction() { view()->setUserInteractionEnabled(true); }

void KestrovaViewController::showActivityIndicator()
{
    const ui::ViewRef& root = view();
    auto background = ui::makeImageView(ui::Rect(115, 195, 90, 90), "progress_back.png");
    background->setTag(kActivityBackgroundTag);
    background->setAlpha(0.7f);
    root->addSubview(background);
    auto indicator = std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorViewStyle::WhiteLarge);
    indicator->setFrame(ui::Rect(145, 225, 30, 30));
    indicator->setTag(kActivityIndicatorTag);
    root->addSubview(indicator);
    indicator->startAnimating();
}

void KestrovaViewController::hideActivityIndicator()
{
    const ui::ViewRef& root = view();
    for (int tag : {kActivityIndicatorTag, kActivityBackgroundTag})
        while (ui::View* shown = root->viewWithTag(tag))
            shown->removeFromSuperview();
}

// ---- toolbars and fit rectangle

void KestrovaViewController::layOutImageArea()
{
    // Beside the docked browser the image area ends under the panel's left
    // edge; without it, the area and its toolbar take the whole width, so no
    // strip of the window stands empty.
    const ui::Float width = isSidePanelShown() ? kImageAreaWidthBesidePanel : view()->bounds().size.width;
    for (ui::View* part : std::initializer_list<ui::View*>{m_v_result.get(), m_iv.get(), m_root_toolbar_up.get()}) {
        if (!part)
            continue;
        ui::Rect frame = part->frame();
        frame.size.width = width;
        part->setFrame(frame);
    }
    fitToolPanelBesideBrowser(m_crop_toolbar.get());
    fitToolPanelBesideBrowser(m_rotate_toolbar.get());
    if (m_keyboardResizeController)
        fitToolPanelBesideBrowser(m_keyboardResizeController->view().get());
}

void KestrovaViewController::fitToolPanelBesideBrowser(ui::View* panel)
{
    // A geometry tool's panel ends where the docked browser begins: lying
    // over the browser's foot, it would let the browser's buttons show
    // through where no tap reaches them. Set only when the room changes,
    // since a set frame ends the panel's slide at once.
    const ui::Float room = areaLeftOfSidePanel().size.width;
    if (!panel || panel->frame().size.width == room)
        return;
    ui::Rect frame = panel->frame();
    frame.size.width = room;
    panel->setFrame(frame);
}

ui::Rect KestrovaViewController::areaLeftOfSidePanel()
{
    ui::Rect area = view()->bounds();
    if (isSidePanelShown())
        area.size.width = m_spp_vc->view()->convertRectToView(m_spp_vc->view()->bounds(), view().get()).minX();
    return area;
}

void KestrovaViewController::validateFitRect()
{
    layOutImageArea();
    const ui::Float width = m_v_result->bounds().size.width - 2 * kFitMargin;
    ui::Rect fit(kFitMargin, 5, width, 758);
    if (!m_root_toolbars_hidden) {
        const ui::Float bottom =
            m_root_toolbar_down ? m_root_toolbar_down->frame().size.height : kNoBottomToolbarHeight;
        fit = ui::Rect(kFitMargin, 71, width, kScreenHeight - 69 - 10 - bottom);
    }
    // The docked browser lies over the image area's right part: the photo is
    // fitted into what it leaves, with the same margin on both sides.
    if (isSidePanelShown()) {
        const ui::Rect panel = m_spp_vc->view()->convertRectToView(m_spp_vc->view()->bounds(), m_v_result.get());
        fit.size.width = std::min(fit.size.width, panel.origin.x - fit.origin.x - kFitMargin);
    }
    m_iv->setFit_rect(fit);
}

void KestrovaViewController::hide_show_toolbars()
{
    const ui::Float direction = m_root_toolbars_hidden ? -1 : 1;
    ui::View::beginAnimations();
    ui::View::setAnimationDuration(0.5);
    moveBy(*m_root_toolbar_up, 0, -direction * m_root_toolbar_up->frame().size.height);
    if (m_root_toolbar_down)
        moveBy(*m_root_toolbar_down, 0, direction * m_root_toolbar_down->frame().size.height);
    ui::View::commitAnimations();
    m_root_toolbars_hidden = !m_root_toolbars_hidden;
    validateFitRect();
}

// ---- tools popover

void KestrovaViewController::showTools()
{
    if (isToolsMenuShown())
        return;
    m_customToolsPickerPopover_->setAlpha(0);
    view()->addSubview(m_customToolsPickerPopover_);
    coverOutsideMenu(m_toolsMenuCover, *m_customToolsPickerPopover_, &KestrovaViewController::closeToolsPicker);
    ui::View::beginAnimations(std::string(kestrova_animation::kShowTools));
    ui::View::setAnimationDuration(kToolsMenuFadeSeconds);
    ui::View::setAnimationCurve(ui::ViewAnimationCurve::EaseInOut);
    m_customToolsPickerPopover_->setAlpha(1);
    ui::View::commitAnimations();
}

bool KestrovaViewController::isToolsMenuShown() const
{
    return m_customToolsPickerPopover_->superview() && m_customToolsPickerPopover_->alpha() > 0;
}

void KestrovaViewController::closeToolsPicker()
{
    uncoverMenu(m_toolsMenuCover, kToolsMenuFadeSeconds);
    ui::View::beginAnimations(std::string(kestrova_animation::kCloseTools));
    ui::View::setAnimationDuration(kToolsMenuFadeSeconds);
    ui::View::setAnimationCurve(ui::ViewAnimationCurve::EaseInOut);
    ui::View::setAnimationDelegate(this);
    ui::View::setAnimationDidStopSelector(&KestrovaViewController::animationDidStop);
    m_customToolsPickerPopover_->setAlpha(0);
    ui::View::commitAnimations();
}

void KestrovaViewController::on_btn_crop()
{
    m_iv->setImage(m_selected_image, false);
    closeToolsPicker();
    setTool(kToolCrop);
    validateCrosshair(nullptr);
}

void KestrovaViewController::on_btn_rotate()
{
    m_iv->setImage(m_selected_image, false);
    closeToolsPicker();
    setTool(kToolRotate);
    validateCrosshair(nullptr);
}

void KestrovaViewController::on_btn_adjust()
{
    m_iv->setImage(m_selected_image, false);
    closeToolsPicker();
    setTool(kToolAdjust);
    validateCrosshair(nullptr);
}

// ---- effect browser

std::shared_ptr<SelectPostProcessVC> KestrovaViewController::makeBrowser()
{
    auto browser = std::make_shared<SelectPostProcessVC>();
    browser->setKestrova_vc(weakSelf<SelectPostProcessVCOwner>());
    return browser;
}

void KestrovaViewController::showSelectPPViewControllerAnimated(bool animated)
{
    const ui::ViewRef& root = view();
    if (!m_spp_vc) {
        m_spp_vc = makeBrowser();
        m_spp_vc->setSelectedTabIndex(int(m_select_pp_tab_index));
        if (auto row = select_pp_vis_path(m_select_pp_tab_index))
            m_spp_vc->scrollToIndexPath(row);
        const ui::ViewRef& panel = m_spp_vc->view();
        ui::Rect frame = panel->frame();
        frame.origin.x = root->bounds().size.width + kBrowserSlideMargin;
        panel->setFrame(frame);
        root->addSubview(panel);
    }
    const ui::ViewRef& panel = m_spp_vc->view();
    if (animated) {
        ui::View::beginAnimations();
        ui::View::setAnimationDuration(0.8);
        ui::View::setAnimationCurve(ui::ViewAnimationCurve::EaseInOut);
    }
    moveBy(*panel, -(panel->frame().size.width + kBrowserSlideMargin), 0);
    if (animated)
        ui::View::commitAnimations();
}

bool KestrovaViewController::isSidePanelShown()
{
    if (!m_spp_vc || !m_spp_vc->isViewLoaded())
        return false;
    const ui::ViewRef& panel = m_spp_vc->view();
    return panel->superview() == view().get() && panel->frame().origin.x < view()->bounds().size.width;
}

void KestrovaViewController::hideSelectPPViewControllerAnimated(bool animated)
{
    if (!isSidePanelShown())
        return;
    const ui::ViewRef& panel = m_spp_vc->view();
    if (animated) {
        ui::View::beginAnimations();
        ui::View::setAnimationDuration(0.8);
        ui::View::setAnimationCurve(ui::ViewAnimationCurve::EaseInOut);
    }
    // Back to where the panel starts, so that showing it again slides it in.
    moveBy(*panel, view()->bounds().size.width + kBrowserSlideMargin - panel->frame().origin.x, 0);
    if (animated)
        ui::View::commitAnimations();
}

void KestrovaViewController::selectPostProcessVCDidCancel(SelectPostProcessVC& browser)
{
    if (&browser != m_spp_vc.get()) {
        on_btn_select_pp_cancel();
        return;
    }
    const int tab = browser.getSelectedTabIndex();
    if (tab >= 0) {
        m_select_pp_tab_index = unsigned(tab);
        fnd::UserDefaults& defaults = fnd::UserDefaults::standard();
        defaults.setInteger(tab, kSelectedTabKey);
        defaults.synchronize();
    }
    const ui::Rect oldFit = m_iv->fit_rect();
    hideSelectPPViewControllerAnimated(true);
    validateFitRect();
    refitAfterSidePanelMove(oldFit);
}

void KestrovaViewController::on_btn_side_panel()
{
    const ui::Rect oldFit = m_iv->fit_rect();
    if (isSidePanelShown())
        hideSelectPPViewControllerAnimated(true);
    else
        showSelectPPViewControllerAnimated(true);
    validateFitRect();
    refitAfterSidePanelMove(oldFit);
}

void KestrovaViewController::refitAfterSidePanelMove(const ui::Rect& oldFit)
{
    if (!m_crop_view) {
        m_iv->fitImageAnimated(true);
        // The crosshair marks a point of the picture: it goes along.
        if (m_crosshairImageView->alpha() > 0)
            validateCrosshair(m_selected_pp);
        return;
    }
    // The crop frame lies over a chosen part of the photo: frame and photo
    // move together into the middle of the new area, at the same scale.
    const ui::Float dx = m_iv->fit_rect().midX() - oldFit.midX();
    ui::View::beginAnimations();
    for (ui::View* moved : std::initializer_list<ui::View*>{m_crop_view.get(), m_iv->image_view().get()})
        moved->setCenter({moved->center().x + dx, moved->center().y});
    ui::View::commitAnimations();
}

void KestrovaViewController::on_btn_select_pp()
{
    // The side panel's browser stays where it is; this one is held apart.
    if (m_select_pp_button_vc)
        m_select_pp_button_vc->view()->removeFromSuperview();
    m_select_pp_button_vc = makeBrowser();
    const ui::ViewRef& browserView = m_select_pp_button_vc->view();
    const ui::Float height = browserView->frame().size.height;
    moveBy(*browserView, 0, -height);
    view()->addSubview(browserView);
    ui::View::beginAnimations();
    ui::View::setAnimationDuration(0.5);
    moveBy(*m_v_result, 0, m_v_result->frame().size.height);
    moveBy(*browserView, 0, height);
    ui::View::commitAnimations();
    m_select_pp_button_vc->setSelectedTabIndex(int(m_select_pp_tab_index));
    m_select_pp_button_vc->scrollToIndexPath(select_pp_vis_path(m_select_pp_tab_index));
    m_select_pp_mode = true;
}

void KestrovaViewController::on_btn_select_pp_cancel()
{
    if (!m_select_pp_mode || !m_select_pp_button_vc)
        return;
    m_select_pp_mode = false;
    if (m_select_pp_tab_index < m_select_pp_vis_path.size())
        m_select_pp_vis_path[m_select_pp_tab_index] = std::nullopt;
    const int tab = m_select_pp_button_vc->getSelectedTabIndex();
    if (tab >= 0)
        m_select_pp_tab_index = unsigned(tab);
    fnd::UserDefaults& defaults = fnd::UserDefaults::standard();
    defaults.setInteger(tab, kSelectedTabKey);
    defaults.synchronize();
    const ui::ViewRef& browserView = m_select_pp_button_vc->view();
    ui::View::beginAnimations(std::string(kestrova_animation::kSelectPPCancel));
    ui::View::setAnimationDuration(0.5);
    ui::View::setAnimationDelegate(this);
    ui::View::setAnimationDidStopSelector(&KestrovaViewController::animationDidStop);
    moveBy(*m_v_result, 0, -m_v_result->frame().size.height);
    moveBy(*browserView, 0, -browserView->frame().size.height);
    ui::View::commitAnimations();
}

void KestrovaViewController::finishSelectPPCancel()
{
    if (!m_select_pp_button_vc)
        return;
    const int tab = m_select_pp_button_vc->getSelectedTabIndex();
    if (tab >= 0 && size_t(tab) < m_select_pp_vis_path.size()) {
        if (tab == SelectPostProcessVC::kFavoritesTab && get_num_fav_filters() < 2)
            m_select_pp_vis_path[size_t(tab)] = std::nullopt;
        else
            m_select_pp_vis_path[size_t(tab)] = m_select_pp_button_vc->getVisibleRowIndexPath();
    }
    m_select_pp_button_vc->view()->removeFromSuperview();
    m_select_pp_button_vc = nullptr;
    m_pp_preview = nullptr;
}

void KestrovaViewController::on_btn_return_pressed(ui::ViewController& controller)
{
    if (presentedViewController().get() == &controller)
        dismissModalViewControllerAnimated(true);
    show_start_menu();
}

// ---- the one end of every animation

void KestrovaViewController::animationDidStop(const std::string& animationID, bool /*finished*/, void* context)
{
    namespace name = kestrova_animation;
    if (animationID == name::kSelectPPCancel) {
        finishSelectPPCancel();
    } else if (animationID == name::kHidingBottomToolbar) {
        // Only the slide of the panel still on its way out removes it: one
        // shown again meanwhile stays.
        if (m_root_toolbar_down_hiding && context == m_root_toolbar_down_hiding.get()) {
            m_root_toolbar_down_hiding->removeFromSuperview();
            m_root_toolbar_down_hiding = nullptr;
        }
    } else if (animationID == name::kCloseImageServiceView) {
        if (m_image_service_select_vc)
            m_image_service_select_vc->view()->removeFromSuperview();
        m_image_service_select_vc = nullptr;
    } else if (animationID == name::kCloseTools) {
        // A menu opened again during the fade stays.
        if (m_customToolsPickerPopover_->alpha() == 0)
            m_customToolsPickerPopover_->removeFromSuperview();
    } else if (animationID == name::kRotateImage) {
        m_iv->setImage(m_selected_image);
    } else if (animationID == name::kRemoveCropView) {
        removeFadedCropView(context);
    } else if (animationID == name::kCropProportionsClose) {
        removeCropProportionsMenu();
    } else if (animationID == name::kRemoveContextView) {
        if (auto* cover = static_cast<ui::View*>(context))
            cover->removeFromSuperview();
    }
    // Any other name ends with nothing to do.
}

void KestrovaViewController::showPresetsLoadViewController()
{
    if (m_presets_load_vc)
        m_presets_load_vc->view()->removeFromSuperview();
    m_presets_load_vc = std::make_shared<PresetsLoadViewController>();
    m_presets_load_vc->setDelegate(weakSelf<PresetsLoadViewControllerDelegate>());
    m_presets_load_vc->setActivityPanelHost(weakSelf<PresetActivityPanelHost>());
    view()->addSubview(m_presets_load_vc->view());
    m_presets_load_vc->centreDialogAt(areaLeftOfSidePanel().midX());
}

void KestrovaViewController::presetsLoadViewControllerDidPressCancel(PresetsLoadViewController& controller)
{
    if (&controller != m_presets_load_vc.get())
        return;
    m_presets_load_vc->view()->removeFromSuperview();
    m_presets_load_vc = nullptr;
}
