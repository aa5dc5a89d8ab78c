#include "ImageEditorViewController/ToolSelectViewController/ToolSelectInterfaces.h"

#include "ImageEditorViewController/ToolSelectViewController/ToolSelectTabViewController.h"
#include "ImageEditorViewController/ToolSelectViewController/ToolSelectViewController.h"

#include "uikit/Nib.h"
#include "uikit/TabBarController.h"
#include "uikit/ViewBuilders.h"

#include <mutex>

namespace {

// The picker slides up over the editor in landscape: a dark panel the
// width of the screen, the tab bar at its foot.
const gfx::Rect kPickerFrame(0, 0, 480, 320);
const gfx::Color kPanelColour = gfx::Color::gray(0.1f, 0.9f);

std::vector<std::shared_ptr<ui::Responder>> buildPicker(ui::Responder* owner)
{
    auto* picker = static_cast<ToolSelectViewController*>(owner);
    auto view = std::make_shared<ui::View>(kPickerFrame);
    view->setBackgroundColor(kPanelColour);
    auto tabs = std::make_shared<ui::TabBarController>();
    picker->setView(view);
    picker->setTab_bar_controller(tabs);
    return {view, tabs};
}

std::vector<std::shared_ptr<ui::Responder>> buildTab(ui::Responder* owner)
{
    auto* tab = static_cast<ToolSelectTabViewController*>(owner);
    auto view = std::make_shared<ui::View>(kPickerFrame);
    view->setBackgroundColor(gfx::Color::clear());
    view->setOpaque(false);
    // The heading keeps this text until the user switches tabs.
    auto title = ui::makeLabel(gfx::Rect(20, 8, 340, 30), "Select", gfx::Font::boldSystemFont(20), gfx::Color::white());
    title->setAutoresizingMask(ui::FlexibleWidth);
    view->addSubview(title);
    auto cancel =
        ui::makeButton(gfx::Rect(380, 8, 80, 30), "Cancel", gfx::Font::boldSystemFont(16), gfx::Color::white());
    cancel->setAutoresizingMask(ui::FlexibleLeftMargin);
    cancel->addTarget(tab, &ToolSelectTabViewController::on_cancel_touched, ui::ControlEventTouchUpInside);
    view->addSubview(cancel);
    auto table = std::make_shared<ui::TableView>(gfx::Rect(20, 40, 440, 280));
    table->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    view->addSubview(table);
    tab->setView(view);
    tab->setLbl_title(title);
    tab->setTable_view(table);
    return {view};
}

}  // namespace

void registerToolSelectInterfaces()
{
    static std::once_flag registered;
    std::call_once(registered, [] {
        ui::Nib::registerBuilder(ToolSelectViewController::kNibName, buildPicker);
        ui::Nib::registerBuilder(ToolSelectTabViewController::kNibName, buildTab);
    });
}
