#pragma once

class Canvas;

// What the brush canvas tells its owner (the image editor). Optional.
class CanvasDelegate {
public:
    virtual ~CanvasDelegate() = default;
    // The first stamp since the last clear: the picture now differs from the
    // back texture.
    virtual void canvas_painting_did_begin(Canvas& /*canvas*/) {}
};
