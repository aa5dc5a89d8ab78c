#include "PostProcess/Additional/FastBlur.h"

#include "PostProcess/Additional/EdgeMap.h"
#include "PostProcess/Additional/ExactDivider.h"
#include "PostProcess/Additional/PixelLanes.h"
#include "PostProcess/Additional/RowBands.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <vector>

namespace {

int clamp_radius(int r) { return std::clamp(r, 0, kFastBlurMaxRadius); }

// The byte range [first, last] a strided picture occupies.
struct Span {
    uintptr_t first;
    uintptr_t last;
};

Span span_of(const uint8_t* p, int width, int height, int row, int step, int channels_after)
{
    const uintptr_t base = reinterpret_cast<uintptr_t>(p);
    return {base,
            base + uintptr_t(height - 1) * uintptr_t(row) + uintptr_t(width - 1) * uintptr_t(step) +
                uintptr_t(channels_after)};
}

bool overlaps(Span a, Span b) { return a.first <= b.last && b.first <= a.last; }

// One blur: the source and destination as fast_blur takes them, radii
// already clamped.
struct BlurPass {
    const uint8_t* src;
    uint8_t* dst;
    int width;
    int height;
    int src_row;
    int dst_row;
    int src_step;
    int dst_step;
    int ry;
    int rx;
    int row_step;  // only the rows y % row_step == 0 are written
    // The rows written, ascending, into destination rows 0, 1, ...; null:
    // the row_step rule, row y into destination row y.
    const int* rows = nullptr;
    int row_count = 0;
    // The columns written, ascending, into destination pixels 0, 1, ...;
    // null: every column into its own place.
    const int* columns = nullptr;
    int column_count = 0;
    // Sums of 255 - b for every source byte b: the blur of the negative.
    bool negative = false;

    const uint8_t* row(int y) const { return src + ptrdiff_t(y) * src_row; }
};

// Column sums kept for the bytes [0, Lanes) of every pixel, S[x * Lanes + c]:
// an ARGB picture keeps all four so that a row is one run of bytes added to
// one run of sums (its A sums are never read).
template <int Lanes>
void add_row(int* S, const uint8_t* row, int width, int step, int times)
{
    if (step == Lanes && (times == 1 || times == -1)) {
        add_byte_difference(S, times == 1 ? row : nullptr, times == 1 ? nullptr : row, ptrdiff_t(width) * Lanes);
        return;
    }
    for (int x = 0; x < width; ++x)
        for (int c = 0; c < Lanes; ++c)
            S[x * Lanes + c] += times * row[ptrdiff_t(x) * step + c];
}

// The sums of the next row: one row enters the window, one leaves it.
template <int Lanes>
void slide_rows(int* S, const uint8_t* entering, const uint8_t* leaving, int width, int step)
{
    if (step == Lanes) {
        add_byte_difference(S, entering, leaving, ptrdiff_t(width) * Lanes);
        return;
    }
    for (int x = 0; x < width; ++x)
        for (int c = 0; c < Lanes; ++c)
            S[x * Lanes + c] += entering[ptrdiff_t(x) * step + c] - leaving[ptrdiff_t(x) * step + c];
}

// The vertical window of row y: rows y - ry .. y + ry with indices clamped
// into the picture, so the first row counts once for every index above it
// and the last once for every index below it. Sums of integers, so they are
// the running sums a pass from row 0 would hold at row y. Of a negative,
// each of the 2 ry + 1 rows adds 255 and takes its bytes away.
template <int Lanes>
void start_window(const BlurPass& p, int y, int* S)
{
    std::fill(S, S + ptrdiff_t(p.width) * Lanes, p.negative ? (2 * p.ry + 1) * 255 : 0);
    const int sign = p.negative ? -1 : 1;
    const int lo = y - p.ry, hi = y + p.ry;
    const int first = std::max(lo, 0), last = std::min(hi, p.height - 1);
    if (lo < 0)
        add_row<Lanes>(S, p.row(0), p.width, p.src_step, sign * -lo);
    for (int m = first; m <= last; ++m)
        add_row<Lanes>(S, p.row(m), p.width, p.src_step, sign);
    if (hi > p.height - 1)
        add_row<Lanes>(S, p.row(p.height - 1), p.width, p.src_step, sign * (hi - (p.height - 1)));
}

// Which sums a blur keeps and where its results go: sums of the bytes
// [0, lanes) of every source pixel, of which lanes first .. first + count - 1
// are blurred into the bytes out .. out + count - 1 of the destination pixel.
template <int Lanes, int First, int Count, int Out>
struct Layout {
    static constexpr int lanes = Lanes;
    static constexpr int first = First;
    static constexpr int count = Count;
    static constexpr int out = Out;
};
// One channel into one byte (fast_blur).
using OneChannel = Layout<1, 0, 1, 0>;
// R, G and B of an ARGB picture into the same bytes; A is summed alongside
// so that a row is one run of bytes, and never read.
using ArgbChannels = Layout<4, 1, 3, 1>;
// One channel into the R byte of an ARGB picture.
using OneChannelToRed = Layout<1, 0, 1, 1>;

// The horizontal windows of a row's first pixel: columns -rx .. rx of the
// column sums, clamped like the rows, for lanes First .. First + Count - 1.
template <int Lanes, int First, int Count>
void start_row_window(const int* S, int width, int rx, int64_t (&T)[Count])
{
    const int inside = std::min(rx, width - 1);
    const int64_t past = int64_t(rx) - (width - 1);
    for (int c = 0; c < Count; ++c) {
        int64_t t = int64_t(rx + 1) * S[First + c];
        for (int m = 1; m <= inside; ++m)
            t += S[m * Lanes + First + c];
        if (past > 0)
            t += past * S[(width - 1) * Lanes + First + c];
        T[c] = t;
    }
}

// Walks a row's horizontal window from column 0: emit(slot) writes the
// window of the current column into destination pixel `slot`, slide(x)
// moves the window from column x to x + 1.
template <typename Emit, typename Slide>
void walk_columns(const BlurPass& p, Emit emit, Slide slide)
{
    if (!p.columns) {
        for (int x = 0; x < p.width; ++x) {
            emit(x);
            slide(x);
        }
        return;
    }
    int x = 0;
    for (int j = 0; j < p.column_count; ++j) {
        for (; x < p.columns[j]; ++x)
            slide(x);
        emit(j);
    }
}

// The column sums entering and leaving the horizontal window as it moves
// from column x to x + 1: clamped into the row, or straight when the sums
// are repeated past both edges (Padded).
template <bool Padded>
int entering_column(int x, int rx, int width)
{
    if constexpr (Padded)
        return x + rx + 1;
    return std::min(x + rx + 1, width - 1);
}
template <bool Padded>
int leaving_column(int x, int rx)
{
    if constexpr (Padded)
        return x - rx;
    return std::max(x - rx, 0);
}

// Sums of the edge pixels repeated `pad` pixels past both edges of the row.
template <int Lanes>
void repeat_edges(int* S, int width, int pad)
{
    for (int k = 1; k <= pad; ++k)
        for (int c = 0; c < Lanes; ++c) {
            S[-k * Lanes + c] = S[c];
            S[(width - 1 + k) * Lanes + c] = S[(width - 1) * Lanes + c];
        }
}

// One output row from the running sums, one lane after the other.
template <typename L, bool Padded, typename Quotient>
void output_row(const BlurPass& p, const int* S, uint8_t* out, int64_t (&T)[L::count], Quotient quotient)
{
    const int width = p.width, rx = p.rx;
    walk_columns(
        p,
        [&](int slot) {
            uint8_t* o = out + ptrdiff_t(slot) * p.dst_step + L::out;
#pragma GCC unroll 4
            for (int c = 0; c < L::count; ++c)
                o[c] = static_cast<uint8_t>(quotient(uint64_t(T[c])));
        },
        [&](int x) {
            const int enter = entering_column<Padded>(x, rx, width) * L::lanes + L::first;
            const int leave = leaving_column<Padded>(x, rx) * L::lanes + L::first;
#pragma GCC unroll 4
            for (int c = 0; c < L::count; ++c)
                T[c] += S[enter + c] - S[leave + c];
        });
}

// One output row of an ARGB blur with the four lanes of a pixel at once,
// when lanes_fit(divide): the same quotients as output_row. A bytes are
// left as they were.
template <bool Padded>
void output_argb_row(const BlurPass& p, const int* S, uint8_t* out, const int64_t (&start)[4],
                     const ExactDivider& divide)
{
    const int width = p.width, rx = p.rx;
    PixelLanes T = {int32_t(start[0]), int32_t(start[1]), int32_t(start[2]), int32_t(start[3])};
    walk_columns(
        p, [&](int slot) { store_rgb(out + ptrdiff_t(slot) * 4, lane_quotients(T, divide)); },
        [&](int x) {
            T += load_lanes(S + ptrdiff_t(entering_column<Padded>(x, rx, width)) * 4) -
                load_lanes(S + ptrdiff_t(leaving_column<Padded>(x, rx)) * 4);
        });
}

// Rows [first, end) of the blur; finish_row(out) runs after a row is
// written at `out`. The sums start afresh at `first`, so any split of the
// rows gives the same bytes.
template <typename L, typename FinishRow>
void blur_rows(const BlurPass& p, int first, int end, FinishRow finish_row)
{
    // With a row list the band runs from its first listed row to its last.
    const int* listed = nullptr;
    if (p.rows) {
        listed = std::lower_bound(p.rows, p.rows + p.row_count, first);
        const int* past = std::lower_bound(listed, p.rows + p.row_count, end);
        if (listed == past)
            return;
        first = *listed;
        end = past[-1] + 1;
    }
    const int width = p.width, rx = p.rx;
    // With the sums repeated rx + 1 pixels past both edges, the horizontal
    // window slides without clamping. Repeating them costs 2 (rx + 1) per
    // row, so a window that wide next to the row clamps instead.
    const int pad = 2 * (int64_t(rx) + 1) <= width ? rx + 1 : 0;
    std::vector<int> sums(size_t(width + 2 * pad) * L::lanes);
    int* S = sums.data() + ptrdiff_t(pad) * L::lanes;
    start_window<L::lanes>(p, first, S);

    const uint64_t window = uint64_t(2 * int64_t(p.ry) + 1) * uint64_t(2 * int64_t(rx) + 1);
    const ExactDivider divide(window, window * 255);
    const uint64_t multiplier = divide.multiplier();
    const int shift = divide.shift();
    const auto by_multiply = [multiplier, shift](uint64_t n) { return (n * multiplier) >> shift; };
    const auto by_division = [&divide](uint64_t n) { return divide(n); };
    const bool all_lanes = std::is_same_v<L, ArgbChannels> && lanes_fit(divide);

    // The rows no grid reads are skipped; the window slides past them.
    const auto write = [&](uint8_t* out, auto padded) {
        constexpr bool Padded = decltype(padded)::value;
        if (all_lanes) {
            int64_t T[4];
            start_row_window<4, 0, 4>(S, width, rx, T);
            output_argb_row<Padded>(p, S, out, T, divide);
        } else {
            // The divider's path is chosen once per pass so the inner loop
            // does not branch on it.
            int64_t T[L::count];
            start_row_window<L::lanes, L::first, L::count>(S, width, rx, T);
            if (divide.fast())
                output_row<L, Padded>(p, S, out, T, by_multiply);
            else
                output_row<L, Padded>(p, S, out, T, by_division);
        }
    };
    const auto output = [&](int slot) {
        uint8_t* out = p.dst + ptrdiff_t(slot) * p.dst_row;
        if (pad > 0) {
            repeat_edges<L::lanes>(S, width, pad);
            write(out, std::true_type{});
        } else {
            write(out, std::false_type{});
        }
        finish_row(out);
    };
    for (int y = first; y < end; ++y) {
        if (listed && *listed == y)
            output(static_cast<int>(listed++ - p.rows));
        else if (!listed && y % p.row_step == 0)
            output(y);
        if (y + 1 == end)
            break;
        const uint8_t* entering = p.row(std::min(y + p.ry + 1, p.height - 1));
        const uint8_t* leaving = p.row(std::max(y - p.ry, 0));
        // The negative's sums gain what leaves and lose what enters.
        if (p.negative)
            std::swap(entering, leaving);
        slide_rows<L::lanes>(S, entering, leaving, width, p.src_step);
    }
}

// The whole blur, its rows in bands on the engine's workers. A band starts
// by adding up the rows of its first window; a row added to the sums costs
// about an eighth of a blurred row.
template <typename L, typename FinishRow>
void blur_in_bands(const BlurPass& p, FinishRow finish_row)
{
    const int restart = static_cast<int>(std::min<int64_t>(2 * int64_t(p.ry) + 1, p.height) / 8);
    for_each_row_band(p.height, restart, [&](int first, int end) { blur_rows<L>(p, first, end, finish_row); });
}

// A copy of the rows the blur reads (pixel_bytes bytes from the last pixel's
// start), when the source overlaps the destination. The blur then reads the
// copy with the same pixel step and offsets; `src_row` becomes its row length.
std::vector<uint8_t> copy_source(const uint8_t*& src, int width, int height, int& src_row, int src_step,
                                 int pixel_bytes)
{
    const size_t row_bytes = size_t(width - 1) * size_t(src_step) + size_t(pixel_bytes);
    std::vector<uint8_t> copy(size_t(height) * row_bytes);
    for (int y = 0; y < height; ++y) {
        const uint8_t* from = src + ptrdiff_t(y) * src_row;
        std::copy(from, from + row_bytes, copy.data() + size_t(y) * row_bytes);
    }
    src = copy.data();
    src_row = static_cast<int>(row_bytes);
    return copy;
}

}  // namespace

void fast_blur(const uint8_t* src, uint8_t* dst, int width, int height, int src_row, int dst_row, int src_step,
               int dst_step, int ry, int rx)
{
    if (!src || !dst || width <= 0 || height <= 0 || src_row <= 0 || dst_row <= 0 || src_step <= 0 || dst_step <= 0)
        return;
    std::vector<uint8_t> copy;
    if (overlaps(span_of(src, width, height, src_row, src_step, 0), span_of(dst, width, height, dst_row, dst_step, 0)))
        copy = copy_source(src, width, height, src_row, src_step, 1);
    const BlurPass pass{
        src, dst, width, height, src_row, dst_row, src_step, dst_step, clamp_radius(ry), clamp_radius(rx), 1};
    blur_in_bands<OneChannel>(pass, [](uint8_t*) {});
}

void fast_blur_argb(const uint8_t* src, uint8_t* dst, int width, int height, int src_row, int dst_row, int ry, int rx,
                    int row_step)
{
    if (!src || !dst || width <= 0 || height <= 0 || src_row <= 0 || dst_row <= 0 || row_step <= 0)
        return;
    std::vector<uint8_t> copy;
    if (overlaps(span_of(src, width, height, src_row, 4, 3), span_of(dst, width, height, dst_row, 4, 3)))
        copy = copy_source(src, width, height, src_row, 4, 4);
    const BlurPass pass{src, dst, width, height, src_row, dst_row, 4, 4, clamp_radius(ry), clamp_radius(rx), row_step};
    blur_in_bands<ArgbChannels>(pass, [](uint8_t*) {});
}

namespace {

// Whether `list` is ascending and inside [0, size).
bool ascending_within(std::span<const int> list, int size)
{
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i] < 0 || list[i] >= size || (i > 0 && list[i] <= list[i - 1]))
            return false;
    return true;
}

}  // namespace

bool fast_blur_argb_picked(const uint8_t* src, uint8_t* dst, int width, int height, int src_row, int dst_row, int ry,
                           int rx, const FastBlurPick& pick)
{
    // Rows shorter than their pixels would overlap the next row.
    if (!src || !dst || width <= 0 || height <= 0 || src_row / 4 < width || dst_row <= 0 ||
        size_t(dst_row / 4) < pick.columns.size() || !ascending_within(pick.rows, height) ||
        !ascending_within(pick.columns, width))
        return false;
    if (pick.rows.empty() || pick.columns.empty())
        return true;
    const int rows = static_cast<int>(pick.rows.size()), columns = static_cast<int>(pick.columns.size());
    std::vector<uint8_t> copy;
    if (overlaps(span_of(src, width, height, src_row, 4, 3), span_of(dst, columns, rows, dst_row, 4, 3)))
        copy = copy_source(src, width, height, src_row, 4, 4);
    BlurPass pass{src, dst, width, height, src_row, dst_row, 4, 4, clamp_radius(ry), clamp_radius(rx), 1};
    pass.rows = pick.rows.data();
    pass.row_count = rows;
    pass.columns = pick.columns.data();
    pass.column_count = columns;
    pass.negative = pick.negative;
    blur_in_bands<ArgbChannels>(pass, [](uint8_t*) {});
    return true;
}

void fast_blur_ed_argb(const uint8_t* src, uint8_t* dst, int width, int height, int src_row, int dst_row, int ry,
                       int rx, int row_step)
{
    if (!src || !dst || width <= 0 || height <= 0 || src_row <= 0 || dst_row <= 0 || row_step <= 0)
        return;
    // The whole map is built before the destination is written, so the
    // destination may even be the source.
    // Every byte of the map is written, so it is not zeroed first.
    const auto edges = std::make_unique_for_overwrite<uint8_t[]>(size_t(width) * size_t(height));
    edge_map_for_blur(src, width, height, src_row, edges.get());
    // The blurred map goes to R; each row is made grey and opaque while it
    // is still in the cache.
    const BlurPass pass{edges.get(),      dst,     width, height, width, dst_row, 1, 4, clamp_radius(ry),
                        clamp_radius(rx), row_step};
    blur_in_bands<OneChannelToRed>(pass, [width](uint8_t* p) {
        for (int x = 0; x < width; ++x, p += 4) {
            p[0] = 255;
            p[2] = p[1];
            p[3] = p[1];
        }
    });
}
