#pragma once

#include <functional>

// The brush stamps of one stroke segment, queued as textured triangles for a
// single draw into the mask. Plain arrays and numbers, no GL: the painting
// view hands them to glVertexPointer / glTexCoordPointer.
//
// Process-wide, as the painter is: one painter exists at a time.

// Capacity in two-float vertices (six per stamp).
inline constexpr int kStampVertexCapacity = 44096;
inline constexpr int kVerticesPerStamp = 6;

extern float vertexBuffer[kStampVertexCapacity * 2];
extern float coordBuffer[kStampVertexCapacity * 2];
// Vertices queued in the arrays.
extern int cur_vertex;

// The mask-unit box covered by the stamps queued since the last reset,
// flushed ones included (y down from the mask's top row, as the vertices).
// Empty when nothing was queued.
struct StampBounds {
    float minX = 0, minY = 0, maxX = 0, maxY = 0;
    bool empty = true;
    void add(float x0, float y0, float x1, float y1);
};
extern StampBounds g_stamp_bounds;

// Where the stamps of a segment go and how big they are, in mask units.
struct StampLayout {
    float spacing;     // distance between stamp centres
    float halfSide;    // half the side of a stamp's square
    float maskHeight;  // the mask content's height: turns y-up points into rows
};

// Queues the stamps of the segment from -> to (points with y measured upward):
// n = ceil(length / spacing) stamps, at least one, at from + (to - from) * i / n
// for i < n, so `to` itself is left to the next segment. When the arrays are
// full, `flush` is called to draw the queued stamps and empty the queue
// before queueing goes on in emptied arrays.
void queueSegment(float fromX, float fromY, float toX, float toY, const StampLayout& layout,
                  const std::function<void()>& flush);

// Empties the queue and its bounds.
void resetStampQueue();
