#pragma once

// What the mask painter's benchmarks share: a home of their own under
// $TMPDIR, picture-sized blocks kept for reuse as in the editor, and the
// 800 x 600 pictures they paint over.

#include "foundation/MemoryTuning.h"
#include "foundation/Paths.h"

#include "graphics/Bitmap.h"
#include "graphics/Image.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace painter_bench {

// An opaque 800 x 600 picture of one colour.
inline gfx::ImageRef solidPicture(uint8_t r, uint8_t g, uint8_t b)
{
    std::vector<uint8_t> px(800 * 600 * 4);
    for (size_t i = 0; i < px.size(); i += 4) {
        px[i] = r;
        px[i + 1] = g;
        px[i + 2] = b;
        px[i + 3] = 255;
    }
    return gfx::Image::make(gfx::Bitmap::create(800, 600, gfx::AlphaInfo::NoneSkipLast, std::move(px)).value());
}

// Once per program: KESTROVA_HOME a fresh folder under $TMPDIR, and 4 MiB
// buffers reused rather than faulted in afresh, as the editor does.
inline void prepareProgram()
{
    static const bool prepared = [] {
        fnd::keepPictureSizedBlocksForReuse();
        std::string home = fnd::Paths::appendingPathComponent(fnd::Paths::temporaryDirectory(), "painter-XXXXXX");
        if (!mkdtemp(home.data())) {
            std::perror("mkdtemp");
            std::exit(1);
        }
        setenv("KESTROVA_HOME", home.c_str(), 1);
        return true;
    }();
    (void)prepared;
}

}  // namespace painter_bench
