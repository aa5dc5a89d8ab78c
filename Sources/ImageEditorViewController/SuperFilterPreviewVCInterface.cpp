#include "ImageEditorViewController/SuperFilterPreviewVCInterface.h"

#include "ImageEditorViewController/FilterPreviewVCInterface.h"
#include "ImageEditorViewController/SuperFilterPreviewVC.h"

namespace {

// The tabs in the top bar; Reset and the hide switch in the bottom bar.
void buildAdjustControls(SuperFilterPreviewVC& panel)
{
    ui::View& top = *panel.topToolBarBackgroundImageView->superview();
    panel.tab1Button = addToolbarButton(top, {10, 0, 70, 44}, "Tone");
    panel.tab2Button = addToolbarButton(top, {80, 0, 70, 44}, "Gamma");
    panel.tab3Button = addToolbarButton(top, {150, 0, 70, 44}, "Colour");
    for (ui::Button* tab : {panel.tab1Button.get(), panel.tab2Button.get(), panel.tab3Button.get()})
        tab->setTitleColor(ui::Color::rgba(1, 0.85f, 0.2f), ui::ControlStateSelected);
    panel.tab1Button->addTarget(&panel, &SuperFilterPreviewVC::tab1Click, ui::ControlEventTouchUpInside);
    panel.tab2Button->addTarget(&panel, &SuperFilterPreviewVC::tab2Click, ui::ControlEventTouchUpInside);
    panel.tab3Button->addTarget(&panel, &SuperFilterPreviewVC::tab3Click, ui::ControlEventTouchUpInside);

    ui::View& bottom = *panel.bottomToolBarView;
    auto reset = addToolbarButton(bottom, {600, 27, 90, 44}, "Reset");
    panel.hideSlidersButton = addToolbarButton(bottom, {700, 27, 90, 44}, "Hide");
    reset->addTarget(&panel, &SuperFilterPreviewVC::resetToDefaultsClick, ui::ControlEventTouchUpInside);
    panel.hideSlidersButton->addTarget(&panel, &SuperFilterPreviewVC::on_hide_sliders_click,
                                       ui::ControlEventTouchUpInside);
}

}  // namespace

void registerSuperFilterPreviewVCInterface()
{
    [[maybe_unused]] static const bool registered = (registerPreviewToolbarInterface<SuperFilterPreviewVC>(
                                                         SuperFilterPreviewVC::kInterfaceName, buildAdjustControls),
                                                     true);
}
