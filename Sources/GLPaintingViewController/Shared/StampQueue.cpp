#include "GLPaintingViewController/Shared/StampQueue.h"

#include <algorithm>
#include <cmath>

float vertexBuffer[kStampVertexCapacity * 2];
float coordBuffer[kStampVertexCapacity * 2];
int cur_vertex = 0;
StampBounds g_stamp_bounds;

void StampBounds::add(float x0, float y0, float x1, float y1)
{
    if (empty) {
        minX = x0, minY = y0, maxX = x1, maxY = y1;
        empty = false;
        return;
    }
    minX = std::min(minX, x0), minY = std::min(minY, y0);
    maxX = std::max(maxX, x1), maxY = std::max(maxY, y1);
}

namespace {

// Two triangles over the square of half side g around (x, Y), texture
// corners (0,0) (1,0) (0,1) / (0,1) (1,0) (1,1).
void queueStamp(float x, float Y, float g)
{
    const float vertices[kVerticesPerStamp * 2] = {x - g, Y - g, x + g, Y - g, x - g, Y + g,
                                                   x - g, Y + g, x + g, Y - g, x + g, Y + g};
    static constexpr float coords[kVerticesPerStamp * 2] = {0, 0, 1, 0, 0, 1, 0, 1, 1, 0, 1, 1};
    std::copy(std::begin(vertices), std::end(vertices), vertexBuffer + cur_vertex * 2);
    std::copy(std::begin(coords), std::end(coords), coordBuffer + cur_vertex * 2);
    cur_vertex += kVerticesPerStamp;
    g_stamp_bounds.add(x - g, Y - g, x + g, Y + g);
}

}  // namespace

void queueSegment(float fromX, float fromY, float toX, float toY, const StampLayout& layout,
                  const std::function<void()>& flush)
{
    const float dx = toX - fromX, dy = toY - fromY;
    const float length = std::sqrt(dx * dx + dy * dy);
    const int count = std::max(1, int(std::ceil(length / layout.spacing)));
    for (int i = 0; i < count; ++i) {
        if (cur_vertex + kVerticesPerStamp > kStampVertexCapacity) {
            flush();
            cur_vertex = 0;  // the bounds keep what was flushed
        }
        const float t = float(i) / float(count);
        // Stored points have y up; rows count down from the top, so the stamp
        // lands under the finger.
        queueStamp(fromX + dx * t, layout.maskHeight - (fromY + dy * t), layout.halfSide);
    }
}

void resetStampQueue()
{
    cur_vertex = 0;
    g_stamp_bounds = StampBounds();
}
