#include "ImageEditorViewController/ToolSelectViewController/ToolSelectViewController.h"

#include "ImageEditorViewController/ToolSelectViewController/ToolSelectInterfaces.h"

namespace {
enum Category { Tools = 0, Effects = 1 };
}

std::shared_ptr<ToolSelectViewController> ToolSelectViewController::create()
{
    auto picker = std::make_shared<ToolSelectViewController>();
    for (const auto& tab : {picker->tools_vc_, picker->effects_vc_})
        tab->setDelegate(picker->weakSelf<ToolSelectViewController>());
    return picker;
}

ToolSelectViewController::ToolSelectViewController()
    : ui::ViewController(kNibName), tools_vc_(std::make_shared<ToolSelectTabViewController>()),
      effects_vc_(std::make_shared<ToolSelectTabViewController>())
{
    registerToolSelectInterfaces();
    tools_vc_->setTitle("Tools");
    effects_vc_->setTitle("Effects");
    controllers_ = {tools_vc_, effects_vc_};
}

void ToolSelectViewController::add_tool_with_name(const std::string& name, int category, int32_t identifier)
{
    if (category == Tools)
        tools_vc_->add_tool_with_name(name, identifier);
    else if (category == Effects)
        effects_vc_->add_tool_with_name(name, identifier);
}

void ToolSelectViewController::viewDidLoad()
{
    if (!tab_bar_controller_)
        return;
    addChildViewController(tab_bar_controller_);
    const ui::ViewRef& tabs = tab_bar_controller_->view();
    tabs->setFrame(view()->bounds());
    tabs->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    view()->addSubview(tabs);
    tab_bar_controller_->setViewControllers(controllers_);
    tab_bar_controller_->setDelegate(weakSelf<ToolSelectViewController>());
}

void ToolSelectViewController::tool_select_tab_view_controller_tool_did_selected(ToolSelectTabViewController& /*tab*/,
                                                                                 int32_t identifier)
{
    if (auto d = delegate())
        d->tool_select_view_controller_tool_did_selected(*this, identifier);
}

void ToolSelectViewController::tool_select_tab_view_controller_on_cancel(ToolSelectTabViewController& /*tab*/)
{
    if (auto d = delegate())
        d->tool_select_view_controller_on_cancel(*this);
}

void ToolSelectViewController::tabBarControllerDidSelectViewController(ui::TabBarController& /*tbc*/,
                                                                       ui::ViewController& vc)
{
    const char* heading =
        &vc == tools_vc_.get() ? "Select Tool" : (&vc == effects_vc_.get() ? "Select Effect" : nullptr);
    auto* tab = dynamic_cast<ToolSelectTabViewController*>(&vc);
    if (heading && tab && tab->lbl_title())
        tab->lbl_title()->setText(heading);
}
