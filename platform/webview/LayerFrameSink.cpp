#include "webview/LayerFrameSink.h"

#include "uikit/Layer.h"

#include "foundation/Log.h"

#include <bit>
#include <cstring>

namespace ui {

bool LayerFrameSink::reusable(const Slot& slot, int width, int height) const
{
    // Only this sink may hold the picture: the layer has moved on to the
    // other slot, and no snapshot or test kept it.
    return slot.image && slot.width == width && slot.height == height && slot.image.use_count() == 1 &&
        slot.image->bitmap().use_count() == 1;
}

void LayerFrameSink::present(const uint8_t* pixels, int width, int height, size_t bytesPerRow)
{
    if (!pixels || width <= 0 || height <= 0 || bytesPerRow < size_t(width) * 4)
        return;
    const size_t next = slots_[current_].image ? 1 - current_ : current_;
    Slot& slot = slots_[next];
    const bool reuse = reusable(slot, width, height);
    if (!reuse) {
        slot = Slot{std::make_shared<std::vector<uint8_t>>(size_t(width) * size_t(height) * 4), nullptr, width, height};
    }
    static_assert(std::endian::native == std::endian::little);
    uint8_t* out = slot.buffer->data();
    for (int y = 0; y < height; ++y) {
        const uint8_t* src = pixels + size_t(y) * bytesPerRow;
        uint8_t* dst = out + size_t(y) * size_t(width) * 4;
        for (int x = 0; x < width; ++x) {
            uint32_t v;
            std::memcpy(&v, src + size_t(x) * 4, 4);
            v = __builtin_bswap32(v);
            std::memcpy(dst + size_t(x) * 4, &v, 4);
        }
    }
    if (!reuse) {
        auto bitmap = gfx::Bitmap::wrap(width, height, gfx::AlphaInfo::PremultipliedFirst, out, size_t(width) * 4,
                                        [buffer = slot.buffer] {});
        if (!bitmap) {
            fnd::log("WebView: a frame could not be shown: " + bitmap.error().localizedDescription());
            slot = Slot{};
            return;
        }
        slot.image = gfx::Image::make(*bitmap);
    }
    current_ = next;
    layer_.setContents(slot.image);  // always the other slot's picture, so always a change
}

}  // namespace ui
