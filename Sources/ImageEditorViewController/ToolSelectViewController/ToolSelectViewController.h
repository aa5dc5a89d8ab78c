#pragma once

#include "ImageEditorViewController/ToolSelectViewController/ToolSelectTabViewController.h"
#include "ImageEditorViewController/ToolSelectViewController/ToolSelectViewControllerDelegate.h"

#include "uikit/TabBarController.h"
#include "uikit/ViewController.h"

#include <memory>
#include <string>
#include <vector>

// The image editor's tool picker: tab "Tools" and tab "Effects", each a list
// of named entries with an integer identifier. The editor makes a new one
// each time, fills it and shows it; the choice or a cancel reaches the
// delegate. Built from the interface "ToolSelectViewController".
class ToolSelectViewController : public ui::ViewController,
                                 public ToolSelectTabViewControllerDelegate,
                                 public ui::TabBarControllerDelegate {
public:
    static constexpr const char* kNibName = "ToolSelectViewController";
    // The picker with its two tabs, each telling the picker.
    static std::shared_ptr<ToolSelectViewController> create();
    ToolSelectViewController();

    // Category 0 adds to "Tools", 1 to "Effects"; any other adds nothing.
    void add_tool_with_name(const std::string& name, int category, int32_t identifier);

    std::shared_ptr<ToolSelectViewControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<ToolSelectViewControllerDelegate> delegate) { delegate_ = std::move(delegate); }

    const std::shared_ptr<ToolSelectTabViewController>& tools_vc() const { return tools_vc_; }
    const std::shared_ptr<ToolSelectTabViewController>& effects_vc() const { return effects_vc_; }
    // The two tabs, tools first.
    const std::vector<std::shared_ptr<ui::ViewController>>& m_controllers() const { return controllers_; }
    // Outlet of the interface.
    const std::shared_ptr<ui::TabBarController>& tab_bar_controller() const { return tab_bar_controller_; }
    void setTab_bar_controller(std::shared_ptr<ui::TabBarController> controller)
    {
        tab_bar_controller_ = std::move(controller);
    }

    void viewDidLoad() override;

    void tool_select_tab_view_controller_tool_did_selected(ToolSelectTabViewController& tab,
                                                           int32_t identifier) override;
    void tool_select_tab_view_controller_on_cancel(ToolSelectTabViewController& tab) override;
    // Sent for the user's tab switches only: the heading names what to pick.
    void tabBarControllerDidSelectViewController(ui::TabBarController& tbc, ui::ViewController& vc) override;

private:
    std::shared_ptr<ui::TabBarController> tab_bar_controller_;
    std::vector<std::shared_ptr<ui::ViewController>> controllers_;
    std::shared_ptr<ToolSelectTabViewController> tools_vc_;
    std::shared_ptr<ToolSelectTabViewController> effects_vc_;
    std::weak_ptr<ToolSelectViewControllerDelegate> delegate_;
};
