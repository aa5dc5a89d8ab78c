#include "webview/LayerFrameSink.h"

#include "uikit/Layer.h"

#include "foundation/Log.h"

#include <bit>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace ui {

namespace {

// Each 32-bit word's bytes reversed: B, G, R, A in memory becomes A, R, G, B.
// Sixteen bytes at a time with SSE2 (which every x86-64 has; the byte
// shuffle that would do it in one step is not in the baseline), so a frame
// costs little more than copying it.
void reverseWordBytes(const uint8_t* src, uint8_t* dst, size_t words)
{
    size_t i = 0;
#if defined(__SSE2__)
    for (; i + 4 <= words; i += 4) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i * 4));
        // Swap the 16-bit halves of each word, then the bytes of each half.
        v = _mm_shufflehi_epi16(_mm_shufflelo_epi16(v, _MM_SHUFFLE(2, 3, 0, 1)), _MM_SHUFFLE(2, 3, 0, 1));
        v = _mm_or_si128(_mm_slli_epi16(v, 8), _mm_srli_epi16(v, 8));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i * 4), v);
    }
#endif
    static_assert(std::endian::native == std::endian::little);
    for (; i < words; ++i) {
        uint32_t v;
        std::memcpy(&v, src + i * 4, 4);
        v = __builtin_bswap32(v);
        std::memcpy(dst + i * 4, &v, 4);
    }
}

}  // namespace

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
    uint8_t* out = slot.buffer->data();
    for (int y = 0; y < height; ++y)
        reverseWordBytes(pixels + size_t(y) * bytesPerRow, out + size_t(y) * size_t(width) * 4, size_t(width));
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
