#include "PostProcess/PostProcesses/PP_TestScanner.h"

#include "PostProcess/PostProcessPixel.h"

#include <cstdlib>

namespace {

struct Entry {
    float r, g, b, grey;
};

int _cmp(const void* a, const void* b)
{
    const float ga = static_cast<const Entry*>(a)->grey;
    const float gb = static_cast<const Entry*>(b)->grey;
    return ga < gb ? -1 : (ga > gb ? 1 : 0);
}

}  // namespace

PP_TestScanner::PP_TestScanner(PostProcessOwner* owner, int index) : PostProcess(owner, index) {}

PP_TestScanner::~PP_TestScanner() = default;

void PP_TestScanner::prepare_for_process() { kernel = (g_width > 800 || g_height > 800) ? 2.0f : 1.5f; }

RGBTriple PP_TestScanner::do_median_filer(int x, int y, int radius)
{
    // The table lives on the stack: at most 10 x 10 entries.
    constexpr int kMaxRadius = 5;
    if (radius < 1)
        radius = 1;
    if (radius > kMaxRadius)
        radius = kMaxRadius;
    Entry table[4 * kMaxRadius * kMaxRadius];
    int n = 0;
    for (int i = x - radius; i < x + radius; ++i)
        for (int j = y - radius; j < y + radius; ++j) {
            Entry e{0, 0, 0, 0};
            if (gp_data && i >= 0 && j >= 0 && i < g_width && j < g_height) {
                const uint8_t* p = PostProcessPixelAddress(i, j);
                e.r = p[1] * kPostProcessByteScale;
                e.g = p[2] * kPostProcessByteScale;
                e.b = p[3] * kPostProcessByteScale;
                e.grey = static_cast<float>(double(p[1] + p[2] + p[3]) / 255.0 / 3.0);
            }
            table[n++] = e;
        }
    qsort(table, size_t(n), sizeof(Entry), _cmp);
    const Entry& m = table[n / 2];
    return {m.r, m.g, m.b};
}

RGBTriple PP_TestScanner::process_pixel(int x, int y, int /*pass*/) { return do_median_filer(x, y, 5); }
