#pragma once

// Tool modes of the brush canvas. They carry nothing: the canvas tells them
// apart by their class alone (dodge lightens through the brush, burn is not
// worked out yet and changes nothing).
class PainterTool {
public:
    virtual ~PainterTool() = default;
};

class PainterToolBurn : public PainterTool {};

class PainterToolDodge : public PainterTool {};
