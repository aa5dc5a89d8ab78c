#pragma once

#include "uikit/UITestUtil.h"

#include "graphics/Image.h"

#include <array>
#include <cstdint>

namespace photo_picker_test {

// The colour in the middle of each quarter (top left, top right, bottom left,
// bottom right), as 0xRRGGBB: the fake service's photos tell themselves apart
// by these (FacebookFakeService::photoPattern).
inline std::array<uint32_t, 4> quarterColours(const gfx::Image& image)
{
    const int width = image.pixelWidth(), height = image.pixelHeight();
    const int left = width / 2, top = height / 2;
    const int xs[] = {left / 2, left + (width - left) / 2}, ys[] = {top / 2, top + (height - top) / 2};
    std::array<uint32_t, 4> colours{};
    for (int quarter = 0; quarter < 4; ++quarter)
        colours[quarter] = ui_test::pixel(image, xs[quarter % 2], ys[quarter / 2]) & 0xffffffu;
    return colours;
}

}  // namespace photo_picker_test
