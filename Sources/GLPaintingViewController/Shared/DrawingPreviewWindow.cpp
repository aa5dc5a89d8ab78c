#include "GLPaintingViewController/Shared/DrawingPreviewWindow.h"

#include <algorithm>

DrawingPreviewWindow drawingPreviewWindow(float qx, float qy, float zoom, float previewWidth, float previewHeight,
                                          float pictureWidth, float pictureHeight)
{
    DrawingPreviewWindow w{};
    w.width = previewWidth / zoom;
    w.height = previewHeight / zoom;
    w.x = qx - w.width / 2;
    w.y = (pictureHeight - qy) - w.height / 2;
    w.markerX = previewWidth / 2;
    w.markerY = previewHeight / 2;
    if (w.x + w.width > pictureWidth) {
        w.markerX += std::min((w.x + w.width - pictureWidth) * zoom, previewWidth / 2);
        w.x = pictureWidth - w.width;
    }
    if (w.x < 0) {
        w.markerX -= std::min(-w.x * zoom, previewWidth / 2);
        w.x = 0;
    }
    // The marker's y counts down while the window's counts up.
    if (w.y + w.height > pictureHeight) {
        w.markerY -= std::min((w.y + w.height - pictureHeight) * zoom, previewHeight / 2);
        w.y = pictureHeight - w.height;
    }
    if (w.y < 0) {
        w.markerY += std::min(-w.y * zoom, previewHeight / 2);
        w.y = 0;
    }
    return w;
}

PixelBox clampToFramebuffer(const PixelBox& wanted, int fbWidth, int fbHeight)
{
    const int x0 = std::max(wanted.x, 0), y0 = std::max(wanted.y, 0);
    const int x1 = std::min(wanted.x + wanted.width, fbWidth), y1 = std::min(wanted.y + wanted.height, fbHeight);
    if (x1 <= x0 || y1 <= y0)
        return {};
    return {x0, y0, x1 - x0, y1 - y0};
}
