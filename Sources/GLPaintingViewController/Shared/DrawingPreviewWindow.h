#pragma once

// The part of the picture the drawing preview copies around a finger, and
// where its brush marker goes. Plain numbers: the painting view reads the
// pixels.
struct DrawingPreviewWindow {
    // The window in the painting view's units, y measured upward.
    float x, y, width, height;
    // The marker's centre in the preview's coordinates.
    float markerX, markerY;
};

// For a finger at (qx, qy) of the painting view (y down), a preview of
// previewWidth x previewHeight points, zoom `zoom` and a picture of
// pictureWidth x pictureHeight units: a window of the preview's size / zoom
// centred on the finger, kept inside the picture; what the window cannot
// follow moves the marker off the preview's centre instead, by at most half
// the preview.
DrawingPreviewWindow drawingPreviewWindow(float qx, float qy, float zoom, float previewWidth, float previewHeight,
                                          float pictureWidth, float pictureHeight);

// The part of a read-back rectangle (pixels) that lies inside a framebuffer
// of fbWidth x fbHeight; empty (width or height 0) when none does.
struct PixelBox {
    int x = 0, y = 0, width = 0, height = 0;
};
PixelBox clampToFramebuffer(const PixelBox& wanted, int fbWidth, int fbHeight);
