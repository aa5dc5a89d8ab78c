#include "PostProcess/PostProcesses/PP_Edges.h"

#include "PostProcess/PostProcessPixel.h"

#include "PostProcess/Additional/ChannelLanes.h"
#include "PostProcess/Additional/ImageSamplers.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>

namespace {

// The pixel (u, v) of the current image with u and v clamped into it (edge
// pixels repeat outward); the caller has checked that an image exists.
const uint8_t* clampedPixel(long long u, long long v)
{
    return PostProcessPixelAddress(clamp_index(u, g_width), clamp_index(v, g_height));
}

RGBTriple clampedColour(long long u, long long v) { return PostProcessPixelChannels(clampedPixel(u, v)); }

// The channel mean of the clamped pixel, as (R + G + B bytes) / 255 / 3.
float clampedGrey(long long u, long long v)
{
    const uint8_t* p = clampedPixel(u, v);
    return static_cast<float>(p[1] + p[2] + p[3]) / 255.0f / 3.0f;
}

// The whole part of a distance parameter, kept to what the reads can use
// (a distance beyond the image reads the edge pixels anyway).
int wholeDistance(float v)
{
    if (!(v > 0.0f))
        return 0;
    return v >= 1.0e8f ? 100000000 : static_cast<int>(v);
}

// One channel's relief gradients from the left column (top, middle,
// bottom), the right column and the pixels straight above and below.
float reliefX(float l1, float l2, float l3, float r1, float r2, float r3)
{
    return (l1 + 2.0f * l2 + l3) - (r1 + 2.0f * r2 + r3);
}

float reliefY(float l1, float t2, float r1, float l3, float b2, float r3)
{
    return (l1 + 2.0f * t2 + r1) - (l3 + 2.0f * b2 + r3);
}

// Dark Engraving (type 2, over the pixel's channel c) or Bumpmapping 2 of one channel.
float reliefLook(int type, float gx, float gy, float c, float p2)
{
    return type == 2 ? gx + gy + c * p2 : gx + gy + p2;
}

// The signed relief of the engraving and the second bump map: gradients
// lit from the top left, per channel, at distance d.
void relief(int x, int y, int d, RGBTriple& gx, RGBTriple& gy)
{
    const long long l = static_cast<long long>(x) - d, r = static_cast<long long>(x) + d;
    const long long t = static_cast<long long>(y) - d, b = static_cast<long long>(y) + d;
    const RGBTriple L1 = clampedColour(l, t), L2 = clampedColour(l, y), L3 = clampedColour(l, b);
    const RGBTriple R1 = clampedColour(r, t), R2 = clampedColour(r, y), R3 = clampedColour(r, b);
    const RGBTriple T = clampedColour(x, t), B = clampedColour(x, b);
    gx = {reliefX(L1.r, L2.r, L3.r, R1.r, R2.r, R3.r), reliefX(L1.g, L2.g, L3.g, R1.g, R2.g, R3.g),
          reliefX(L1.b, L2.b, L3.b, R1.b, R2.b, R3.b)};
    gy = {reliefY(L1.r, T.r, R1.r, L3.r, B.r, R3.r), reliefY(L1.g, T.g, R1.g, L3.g, B.g, R3.g),
          reliefY(L1.b, T.b, R1.b, L3.b, B.b, R3.b)};
}

// std::max(0.0f, v): v where 0 < v, else 0 (for NaN too), lane by lane
// for vectors.
template <typename V>
V positivePart(V v)
{
    return V{} < v ? v : V{};
}

// One channel of the two contour looks from the pixel's value c and its box
// mean b: of one pixel, or of four lanes with the same operations per lane.
template <typename V>
V contourChannel(int type, float p2, V c, V b)
{
    if (type == 0) {
        // Where the pixel is darker than its surroundings.
        const V w = 1.0f - positivePart(b - c);
        const V v = w * w * w * w;
        return (v - 0.5f) * p2 + 0.5f;
    }
    // Where the pixel is lighter than its surroundings.
    return positivePart(c - b) * p2;
}

RGBTriple contourColour(int type, float p2, const RGBTriple& c, const RGBTriple& b)
{
    return {contourChannel(type, p2, c.r, b.r), contourChannel(type, p2, c.g, b.g), contourChannel(type, p2, c.b, b.b)};
}

// "Art Contours" from the channel minima and maxima of the window.
RGBTriple artContourColour(const RGBTriple& mn, const RGBTriple& mx, float p1)
{
    const RGBTriple e{mx.r - mn.r, mx.g - mn.g, mx.b - mn.b};
    return {e.r * e.r * p1, e.g * e.g * p1, e.b * e.b * p1};
}

// ---- spans: pixels (x + k step, y) of one row computed together, each with
// the arithmetic of process_pixel in the same order.

// Pixels of a span that share one block of converted colours.
constexpr int kLanes = 16;
// The box radii the contour spans handle; larger ones (only from a distance
// beyond the slider) go pixel by pixel.
constexpr int kMaxBoxRadius = 8;
constexpr int kMaxBlockColumns = kLanes - 1 + 2 * kMaxBoxRadius;

using ChannelPlane = float[2 * kMaxBoxRadius][kMaxBlockColumns];
using Double4 = double __attribute__((vector_size(32)));

// Column c of row j of the three planes from the pixel at p.
void convertPixel(const uint8_t* p, ChannelPlane (&plane)[3], int j, int c)
{
    plane[0][j][c] = kPostProcessByteChannel[p[1]];
    plane[1][j][c] = kPostProcessByteChannel[p[2]];
    plane[2][j][c] = kPostProcessByteChannel[p[3]];
}

// Row j of the three planes from `count` neighbouring pixels from `first`
// on, four pixels at a time.
void convertRow(const uint8_t* first, int count, ChannelPlane (&plane)[3], int j)
{
    int c = 0;
    for (; c + 4 <= count; c += 4) {
        const ChannelLanes lanes = channels_of_words(load_vector<PixelLanes>(first + size_t(c) * 4u));
        store_vector(&plane[0][j][c], lanes.r);
        store_vector(&plane[1][j][c], lanes.g);
        store_vector(&plane[2][j][c], lanes.b);
    }
    for (; c < count; ++c)
        convertPixel(first + size_t(c) * 4u, plane, j, c);
}

// The box sums of the kLanes pixels in all three channels, four lanes to a
// register: lane 4q + l adds lane l of lanesAt(i, j, q) for the box's
// columns i < side (outer) and rows j < side (inner), one by one in that
// order. The three channels' sums run side by side, so that twelve
// independent additions hide each other's latency.
template <typename LanesAt>
[[gnu::always_inline]] inline void sumLanes(int side, const LanesAt& lanesAt, float (&sum)[3][kLanes])
{
    static_assert(kLanes == 16, "four registers of four lanes");
    ChannelLanes acc[4] = {};
    for (int i = 0; i < side; ++i)
        for (int j = 0; j < side; ++j) {
#pragma GCC unroll 4
            for (int q = 0; q < 4; ++q) {
                const ChannelLanes v = lanesAt(i, j, q);
                acc[q].r += v.r;
                acc[q].g += v.g;
                acc[q].b += v.b;
            }
        }
    for (int q = 0; q < 4; ++q) {
        store_vector(&sum[0][4 * q], acc[q].r);
        store_vector(&sum[1][4 * q], acc[q].g);
        store_vector(&sum[2][4 * q], acc[q].b);
    }
}

// do_blur2's division of the box sums of radius r. Float to double and back
// is exact and rounds as the scalar casts do; the division is the same IEEE
// division, two or four at a time.
void meansOfSums(const float (&sum)[3][kLanes], int r, float (&mean)[3][kLanes])
{
    const double n = 4.0 * double(r) * double(r);
    for (int ch = 0; ch < 3; ++ch)
        for (int q = 0; q < kLanes; q += 4) {
            const Double4 wide = __builtin_convertvector(load_vector<Float4>(&sum[ch][q]), Double4);
            store_vector(&mean[ch][q], __builtin_convertvector(wide / n, Float4));
        }
}

// do_blur2's box means of radius r for the kLanes pixels (x + k, y) of a
// full-size row, by channel: the bytes the boxes share are converted once,
// and each pixel's sums run in do_blur2's order (columns outer, rows inner,
// single precision) before the division in double. Reads are clamped into
// the image as there; lanes past the right border compute something nobody
// uses.
void boxMeans(int x, int y, int r, float (&mean)[3][kLanes])
{
    const int side = 2 * r;
    const int columns = kLanes - 1 + side;
    const long long left = static_cast<long long>(x) - r;
    const bool contiguous = left >= 0 && left + columns <= g_width;
    int column[kMaxBlockColumns];
    if (!contiguous)
        for (int c = 0; c < columns; ++c)
            column[c] = clamp_index(left + c, g_width);
    ChannelPlane plane[3];
    for (int j = 0; j < side; ++j) {
        const uint8_t* row =
            gp_data + size_t(clamp_index(static_cast<long long>(y) - r + j, g_height)) * size_t(g_width) * 4u;
        if (contiguous)
            convertRow(row + size_t(left) * 4u, columns, plane, j);
        else
            for (int c = 0; c < columns; ++c)
                convertPixel(row + size_t(column[c]) * 4u, plane, j, c);
    }
    float sum[3][kLanes];
    sumLanes(
        side,
        [&plane](int i, int j, int q) {
            return ChannelLanes{load_vector<Float4>(&plane[0][j][i + 4 * q]),
                                load_vector<Float4>(&plane[1][j][i + 4 * q]),
                                load_vector<Float4>(&plane[2][j][i + 4 * q])};
        },
        sum);
    meansOfSums(sum, r, mean);
}

// The same for the kLanes pixels (x + k step, y) of a preview grid, whose
// boxes share few or no columns: each lane's pixels are gathered straight
// from the rows and converted four lanes at a time.
void gridBoxMeans(int x, int y, int step, int r, float (&mean)[3][kLanes])
{
    const int side = 2 * r;
    const uint8_t* rows[2 * kMaxBoxRadius];
    for (int j = 0; j < side; ++j)
        rows[j] = gp_data + size_t(clamp_index(static_cast<long long>(y) - r + j, g_height)) * size_t(g_width) * 4u;
    // The byte offset in a row of lane k's box column i.
    size_t offset[2 * kMaxBoxRadius][kLanes];
    for (int k = 0; k < kLanes; ++k) {
        const long long left = static_cast<long long>(x) + static_cast<long long>(k) * step - r;
        for (int i = 0; i < side; ++i)
            offset[i][k] = size_t(clamp_index(left + i, g_width)) * 4u;
    }
    float sum[3][kLanes];
    sumLanes(
        side,
        [&](int i, int j, int q) {
            const uint8_t* row = rows[j];
            const size_t* o = &offset[i][4 * q];
            return channels_of_words(PixelLanes{pixel_word(row + o[0]), pixel_word(row + o[1]), pixel_word(row + o[2]),
                                                pixel_word(row + o[3])});
        },
        sum);
    meansOfSums(sum, r, mean);
}

// The rows d above and below row y and the byte reach of d, for the pixels
// (x + k step, y), k < count, when every read at distance d around them lies
// inside the image; nothing otherwise.
struct InnerRows {
    const uint8_t* top;
    const uint8_t* mid;
    const uint8_t* bottom;
    size_t reach;
};

std::optional<InnerRows> innerRows(int x, int y, int step, int count, int d)
{
    const long long last = static_cast<long long>(x) + static_cast<long long>(count - 1) * step;
    if (static_cast<long long>(x) - d < 0 || last + d >= g_width || static_cast<long long>(y) - d < 0 ||
        static_cast<long long>(y) + d >= g_height)
        return std::nullopt;
    const size_t row = size_t(g_width) * 4u;
    const uint8_t* mid = gp_data + size_t(y) * row;
    return InnerRows{mid - size_t(d) * row, mid, mid + size_t(d) * row, size_t(d) * 4u};
}

// Dark Engraving and Bumpmapping 2 for the pixels (x + k step, y) when every
// read at distance d lies inside the image: the relief straight from three
// rows, without clamping. False (nothing written) otherwise.
bool reliefInnerSpan(int type, int x, int y, int step, int count, int d, float p2, RGBTriple* out)
{
    const std::optional<InnerRows> rows = innerRows(x, y, step, count, d);
    if (!rows)
        return false;
    const auto [top, mid, bottom, reach] = *rows;
    for (int k = 0; k < count; ++k) {
        const size_t c = (size_t(x) + size_t(k) * size_t(step)) * 4u;
        const size_t l = c - reach, r = c + reach;
        float v[3];
        for (int ch = 1; ch <= 3; ++ch) {
            const float l1 = kPostProcessByteChannel[top[l + ch]], l2 = kPostProcessByteChannel[mid[l + ch]],
                        l3 = kPostProcessByteChannel[bottom[l + ch]];
            const float r1 = kPostProcessByteChannel[top[r + ch]], r2 = kPostProcessByteChannel[mid[r + ch]],
                        r3 = kPostProcessByteChannel[bottom[r + ch]];
            const float t2 = kPostProcessByteChannel[top[c + ch]], b2 = kPostProcessByteChannel[bottom[c + ch]];
            v[ch - 1] = reliefLook(type, reliefX(l1, l2, l3, r1, r2, r3), reliefY(l1, t2, r1, l3, b2, r3),
                                   kPostProcessByteChannel[mid[c + ch]], p2);
        }
        out[k] = {v[0], v[1], v[2]};
    }
    return true;
}

// clampedGrey's (R + G + B bytes) / 255 / 3 for every byte sum: a lookup
// instead of two divisions per read.
constexpr std::array<float, 3 * 255 + 1> kGreyOfByteSum = [] {
    std::array<float, 3 * 255 + 1> table{};
    for (int sum = 0; sum <= 3 * 255; ++sum)
        table[size_t(sum)] = static_cast<float>(sum) / 255.0f / 3.0f;
    return table;
}();

// Bumpmapping 1 for the pixels (x + k step, y) when every read at distance d
// lies inside the image: the four greys straight from their rows, without
// clamping. False (nothing written) otherwise.
bool bumpInnerSpan(int x, int y, int step, int count, int d, float p2, RGBTriple* out)
{
    const std::optional<InnerRows> rows = innerRows(x, y, step, count, d);
    if (!rows)
        return false;
    const auto [top, mid, bottom, reach] = *rows;
    const auto grey = [](const uint8_t* p) { return kGreyOfByteSum[size_t(p[1] + p[2] + p[3])]; };
    for (int k = 0; k < count; ++k) {
        const size_t c = (size_t(x) + size_t(k) * size_t(step)) * 4u;
        const float v = grey(mid + c - reach) - grey(mid + c + reach) + grey(top + c) - grey(bottom + c) + p2;
        out[k] = {v, v, v};
    }
    return true;
}

// The byte minima and maxima of R, G and B over part of a window.
struct ByteRange {
    int loR = 255, loG = 255, loB = 255;
    int hiR = 0, hiG = 0, hiB = 0;

    void add(int r, int g, int b)
    {
        loR = std::min(loR, r);
        loG = std::min(loG, g);
        loB = std::min(loB, b);
        hiR = std::max(hiR, r);
        hiG = std::max(hiG, g);
        hiB = std::max(hiB, b);
    }
};

// The six rows of the 6 x 6 windows of row y (rows y - 3 .. y + 2), clamped
// into the image: rows above the top repeat the top row, and so on.
struct WindowRows {
    const uint8_t* row[6];
};

WindowRows windowRows(int y)
{
    WindowRows rows;
    for (int j = 0; j < 6; ++j)
        rows.row[j] = gp_data + size_t(clamp_index(static_cast<long long>(y) - 3 + j, g_height)) * size_t(g_width) * 4u;
    return rows;
}

// "Art Contours" of a pixel from the byte range of its window. Bytes turn
// into channels monotonically, so the minimum of the converted values is the
// converted minimum; get_flat_min_max's start values 1 and 0 join here.
RGBTriple artContourOfRange(const ByteRange& window, float p1)
{
    const float s = kPostProcessByteScale;
    const RGBTriple mn{std::min(1.0f, window.loR * s), std::min(1.0f, window.loG * s), std::min(1.0f, window.loB * s)};
    const RGBTriple mx{std::max(0.0f, window.hiR * s), std::max(0.0f, window.hiG * s), std::max(0.0f, window.hiB * s)};
    return artContourColour(mn, mx, p1);
}

// Pixels of a row span whose windows lie inside the image, at a step of 1:
// the ranges are taken byte by byte, sixteen bytes to a register, first down
// the six rows, then across the six columns of each window.
constexpr int kArtSpanPixels = 32;
constexpr int kArtChunks = ((kArtSpanPixels + 5) * 4 + 15) / 16;

using Bytes16 = uint8_t __attribute__((vector_size(16)));

Bytes16 loadBytes(const uint8_t* p)
{
    Bytes16 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

Bytes16 minBytes(Bytes16 a, Bytes16 b) { return a < b ? a : b; }
Bytes16 maxBytes(Bytes16 a, Bytes16 b) { return a < b ? b : a; }

// False (nothing written) when the span is not such a span.
bool artContourInnerSpan(const WindowRows& windows, int x, int count, float p1, RGBTriple* out)
{
    if (count > kArtSpanPixels || x < 3 || static_cast<long long>(x) + count + 2 > g_width)
        return false;
    const int chunks = ((count + 5) * 4 + 15) / 16;
    // Whole registers are read from each row: the last one must stay inside the image.
    const uint8_t* rows[6];
    const uint8_t* const end = gp_data + PostProcessBufferSize(g_width, g_height);
    for (int j = 0; j < 6; ++j) {
        rows[j] = windows.row[j] + size_t(x - 3) * 4u;
        if (rows[j] + size_t(chunks) * 16u > end)
            return false;
    }
    // Column ranges: byte b of the span's columns x - 3, x - 2, ... (four per
    // pixel, A included), with room for the window reads past the last.
    alignas(16) uint8_t lo[(kArtChunks + 2) * 16] = {};
    alignas(16) uint8_t hi[(kArtChunks + 2) * 16] = {};
    for (int c = 0; c < chunks; ++c) {
        Bytes16 l = loadBytes(rows[0] + c * 16), h = l;
        for (int j = 1; j < 6; ++j) {
            const Bytes16 v = loadBytes(rows[j] + c * 16);
            l = minBytes(l, v);
            h = maxBytes(h, v);
        }
        std::memcpy(lo + c * 16, &l, sizeof l);
        std::memcpy(hi + c * 16, &h, sizeof h);
    }
    // Window ranges: pixel k's window is columns k .. k + 5 of the span.
    alignas(16) uint8_t wlo[kArtSpanPixels * 4], whi[kArtSpanPixels * 4];
    for (int c = 0; c * 16 < count * 4; ++c) {
        Bytes16 l = loadBytes(lo + c * 16), h = loadBytes(hi + c * 16);
        for (int i = 1; i < 6; ++i) {
            l = minBytes(l, loadBytes(lo + c * 16 + i * 4));
            h = maxBytes(h, loadBytes(hi + c * 16 + i * 4));
        }
        std::memcpy(wlo + c * 16, &l, sizeof l);
        std::memcpy(whi + c * 16, &h, sizeof h);
    }
    for (int k = 0; k < count; ++k) {
        const uint8_t* l = wlo + k * 4;
        const uint8_t* h = whi + k * 4;
        out[k] = artContourOfRange({l[1], l[2], l[3], h[1], h[2], h[3]}, p1);
    }
    return true;
}

// The byte range of the window of pixel px (columns px - 3 .. px + 2) in
// the rows. Inside the image each row's two registers hold columns px - 3 ..
// px and px - 1 .. px + 2, their lanes four pixels' bytes; the lanes then
// fold into one. At the borders the columns are clamped one by one.
ByteRange windowRange(const WindowRows& rows, long long px)
{
    if (px < 3 || px + 3 > g_width) {
        ByteRange range;
        for (long long c = px - 3; c < px + 3; ++c) {
            const size_t column = size_t(clamp_index(c, g_width)) * 4u;
            for (const uint8_t* row : rows.row) {
                const uint8_t* p = row + column;
                range.add(p[1], p[2], p[3]);
            }
        }
        return range;
    }
    const size_t left = size_t(px - 3) * 4u, right = size_t(px - 1) * 4u;
    Bytes16 lo = minBytes(loadBytes(rows.row[0] + left), loadBytes(rows.row[0] + right));
    Bytes16 hi = maxBytes(loadBytes(rows.row[0] + left), loadBytes(rows.row[0] + right));
    for (int j = 1; j < 6; ++j) {
        const Bytes16 l = loadBytes(rows.row[j] + left), r = loadBytes(rows.row[j] + right);
        lo = minBytes(lo, minBytes(l, r));
        hi = maxBytes(hi, maxBytes(l, r));
    }
    // Lanes 2 and 3 onto 0 and 1, then lane 1 onto 0.
    const auto fold = [](Bytes16 v, auto pick) {
        v = pick(v, __builtin_shufflevector(v, v, 8, 9, 10, 11, 12, 13, 14, 15, 8, 9, 10, 11, 12, 13, 14, 15));
        return pick(v, __builtin_shufflevector(v, v, 4, 5, 6, 7, 4, 5, 6, 7, 4, 5, 6, 7, 4, 5, 6, 7));
    };
    lo = fold(lo, minBytes);
    hi = fold(hi, maxBytes);
    return {lo[1], lo[2], lo[3], hi[1], hi[2], hi[3]};
}

// "Art Contours" for the pixels (x + k step, y), k < count: get_flat_min_max
// over each window. At full size whole runs of pixels go through the
// register path that shares the column ranges of neighbouring windows.
void artContourSpan(int x, int y, int step, int count, float p1, RGBTriple* out)
{
    const WindowRows rows = windowRows(y);
    for (int k = 0; k < count;) {
        const long long px = static_cast<long long>(x) + static_cast<long long>(k) * step;
        if (step == 1 && artContourInnerSpan(rows, int(px), std::min(kArtSpanPixels, count - k), p1, out + k)) {
            k += kArtSpanPixels;
            continue;
        }
        out[k] = artContourOfRange(windowRange(rows, px), p1);
        ++k;
    }
}

}  // namespace

void get_flat_min_max(int x0, int y0, int x1, int y1, RGBTriple& min, RGBTriple& max)
{
    min = {1.0f, 1.0f, 1.0f};
    max = {0.0f, 0.0f, 0.0f};
    if (!gp_data || g_width <= 0 || g_height <= 0)
        return;
    for (int i = std::min(x0, x1); i < std::max(x0, x1); ++i)
        for (int j = std::min(y0, y1); j < std::max(y0, y1); ++j) {
            const RGBTriple c = clampedColour(i, j);
            min = {std::min(min.r, c.r), std::min(min.g, c.g), std::min(min.b, c.b)};
            max = {std::max(max.r, c.r), std::max(max.g, c.g), std::max(max.b, c.b)};
        }
}

std::string PP_Edges::get_name() const { return variantName(kVariantNames, m_type, "none"); }

std::string PP_Edges::get_categorie() const
{
    if (m_type >= 0 && m_type <= 3)
        return "Art";
    if (m_type == 4 || m_type == 5)
        return "SFX";
    return "none";
}

void PP_Edges::prepare_for_process()
{
    if (PostProcessParameter* p = param_1())
        m_float_param1 = p->value();
    if (PostProcessParameter* p = param_2())
        m_float_param2 = p->value();
    m_wide_box_means.reset();
    if ((m_type == 0 || m_type == 1) && wholeDistance(m_float_param1) > kMaxBoxRadius && gp_data && g_width > 0 &&
        g_height > 0)
        m_wide_box_means = std::make_unique<ClampedBoxMean>(gp_data, g_width, g_height);
}

void PP_Edges::process_ended() { m_wide_box_means.reset(); }

RGBTriple PP_Edges::process_pixel(int x, int y, int /*pass*/)
{
    if (!gp_data || x < 0 || y < 0 || x >= g_width || y >= g_height)
        return {};
    const float p1 = m_float_param1, p2 = m_float_param2;
    const int d = wholeDistance(p1);
    switch (m_type) {
    case 0:
    case 1: {
        const RGBTriple b = m_wide_box_means ? m_wide_box_means->mean(x, y, d) : do_blur2(x, y, d);
        return contourColour(m_type, p2, clampedColour(x, y), b);
    }
    case 2: {
        RGBTriple gx, gy;
        relief(x, y, d, gx, gy);
        const RGBTriple C = clampedColour(x, y);
        return {reliefLook(2, gx.r, gy.r, C.r, p2), reliefLook(2, gx.g, gy.g, C.g, p2),
                reliefLook(2, gx.b, gy.b, C.b, p2)};
    }
    case 3: {
        RGBTriple mn, mx;
        get_flat_min_max(x - 3, y - 3, x + 3, y + 3, mn, mx);
        return artContourColour(mn, mx, p1);
    }
    case 4: {
        const float v = clampedGrey(static_cast<long long>(x) - d, y) - clampedGrey(static_cast<long long>(x) + d, y) +
            clampedGrey(x, static_cast<long long>(y) - d) - clampedGrey(x, static_cast<long long>(y) + d) + p2;
        return {v, v, v};
    }
    case 5: {
        RGBTriple gx, gy;
        relief(x, y, d, gx, gy);
        return {reliefLook(5, gx.r, gy.r, 0.0f, p2), reliefLook(5, gx.g, gy.g, 0.0f, p2),
                reliefLook(5, gx.b, gy.b, 0.0f, p2)};
    }
    default: return {};
    }
}

void PP_Edges::process_span(int x, int y, int count, int pass, RGBTriple* out)
{
    const int step = step_x;
    const bool inside = gp_data && count > 0 && step > 0 && x >= 0 && y >= 0 && y < g_height &&
        static_cast<long long>(x) + static_cast<long long>(count - 1) * step < g_width;
    const int d = wholeDistance(m_float_param1);
    if (inside && (m_type == 0 || m_type == 1) && d > 0 && d <= kMaxBoxRadius) {
        float mean[3][kLanes];
        float own[3][kLanes] = {};
        const uint8_t* row = gp_data + size_t(y) * size_t(g_width) * 4u;
        for (int first = 0; first < count; first += kLanes) {
            const int px = x + first * step;
            if (step == 1)
                boxMeans(px, y, d, mean);
            else
                gridBoxMeans(px, y, step, d, mean);
            const int n = std::min(kLanes, count - first);
            for (int k = 0; k < n; ++k) {
                const uint8_t* p = row + (size_t(px) + size_t(k) * size_t(step)) * 4u;
                for (int ch = 0; ch < 3; ++ch)
                    own[ch][k] = kPostProcessByteChannel[p[1 + ch]];
            }
            // Lanes past the span compute something nobody uses.
            float look[3][kLanes];
            for (int ch = 0; ch < 3; ++ch)
                for (int q = 0; q < kLanes; q += 4)
                    store_vector(&look[ch][q],
                                 contourChannel(m_type, m_float_param2, load_vector<Float4>(&own[ch][q]),
                                                load_vector<Float4>(&mean[ch][q])));
            for (int k = 0; k < n; ++k)
                out[first + k] = {look[0][k], look[1][k], look[2][k]};
        }
        return;
    }
    if (inside && m_type == 3) {
        artContourSpan(x, y, step, count, m_float_param1, out);
        return;
    }
    if (inside && (m_type == 2 || m_type == 5) && reliefInnerSpan(m_type, x, y, step, count, d, m_float_param2, out))
        return;
    if (inside && m_type == 4 && bumpInnerSpan(x, y, step, count, d, m_float_param2, out))
        return;
    PostProcess::process_span(x, y, count, pass, out);
}
