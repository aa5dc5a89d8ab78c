#pragma once

#include <cstdint>

class ToolSelectViewController;

// What the tool picker tells its owner (the image editor). Optional.
class ToolSelectViewControllerDelegate {
public:
    virtual ~ToolSelectViewControllerDelegate() = default;
    // The user chose the tool or effect with that identifier.
    virtual void tool_select_view_controller_tool_did_selected(ToolSelectViewController& /*picker*/,
                                                               int32_t /*identifier*/)
    {
    }
    virtual void tool_select_view_controller_on_cancel(ToolSelectViewController& /*picker*/) {}
};
