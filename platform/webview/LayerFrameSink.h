#pragma once

#include "graphics/Image.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace ui {

class Layer;

// Hands the engine's frames to a view's layer as its contents. A frame comes
// as 32-bit words 0xAARRGGBB, alpha premultiplied (Wayland's ARGB8888, so B,
// G, R, A in memory), and is copied once, byte-swapped on the way, into the
// layer's A, R, G, B order. Two buffers take turns; the one the layer is not
// showing is written again as long as nobody else still holds its picture,
// so a steady stream of frames allocates nothing after the first two.
class LayerFrameSink {
public:
    // The layer belongs to the view that owns this sink, and outlives it.
    explicit LayerFrameSink(Layer& layer) : layer_(layer) {}

    void present(const uint8_t* pixels, int width, int height, size_t bytesPerRow);
    // The picture shown last (null before the first frame).
    const gfx::ImageRef& lastFrame() const { return slots_[current_].image; }

private:
    struct Slot {
        std::shared_ptr<std::vector<uint8_t>> buffer;  // shared with the bitmap that wraps it
        gfx::ImageRef image;
        int width = 0, height = 0;
    };
    bool reusable(const Slot& slot, int width, int height) const;

    Layer& layer_;
    std::array<Slot, 2> slots_;
    size_t current_ = 0;
};

}  // namespace ui
