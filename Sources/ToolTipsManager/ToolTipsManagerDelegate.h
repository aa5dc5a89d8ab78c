#pragma once

class ToolTipsManager;

// Told when the hint it asked for has closed.
class ToolTipsManagerDelegate {
public:
    virtual ~ToolTipsManagerDelegate() = default;
    virtual void toolTipDidFinish(ToolTipsManager& /*manager*/) {}
};
