#pragma once

#include <cstdint>

class ToolSelectTabViewController;

// What one tab of the tool picker tells the picker. Optional.
class ToolSelectTabViewControllerDelegate {
public:
    virtual ~ToolSelectTabViewControllerDelegate() = default;
    // The user tapped the entry with that identifier.
    virtual void tool_select_tab_view_controller_tool_did_selected(ToolSelectTabViewController& /*tab*/,
                                                                   int32_t /*identifier*/)
    {
    }
    virtual void tool_select_tab_view_controller_on_cancel(ToolSelectTabViewController& /*tab*/) {}
};
