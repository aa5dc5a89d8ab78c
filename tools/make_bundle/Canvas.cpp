#include "make_bundle/Canvas.h"

#include "graphics/BitmapContext.h"

#include <functional>
#include <stdexcept>

namespace art {

RGB hsv(float h, float s, float v)
{
    h = h - std::floor(h);
    const float k = h * 6;
    const int i = int(k) % 6;
    const float f = k - std::floor(k);
    const float p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
    switch (i) {
    case 0: return {v, t, p};
    case 1: return {q, v, p};
    case 2: return {p, v, t};
    case 3: return {p, q, v};
    case 4: return {t, p, v};
    default: return {v, p, q};
    }
}

Canvas::Canvas(int width, int height, RGB fill, float alpha)
    : w_(width), h_(height), px_(size_t(width) * size_t(height) * 4)
{
    for (size_t i = 0; i < px_.size(); i += 4) {
        px_[i] = fill.r, px_[i + 1] = fill.g, px_[i + 2] = fill.b, px_[i + 3] = alpha;
    }
}

void Canvas::blend(int x, int y, const RGB& c, float a)
{
    if (x < 0 || y < 0 || x >= w_ || y >= h_ || a <= 0)
        return;
    float* p = &px_[idx(x, y)];
    a = std::min(a, 1.0f);
    // Straight-alpha "over".
    const float outA = a + p[3] * (1 - a);
    if (outA <= 0)
        return;
    const float k = p[3] * (1 - a);
    p[0] = (c.r * a + p[0] * k) / outA;
    p[1] = (c.g * a + p[1] * k) / outA;
    p[2] = (c.b * a + p[2] * k) / outA;
    p[3] = outA;
}

void Canvas::add(int x, int y, const RGB& c)
{
    if (x < 0 || y < 0 || x >= w_ || y >= h_)
        return;
    float* p = &px_[idx(x, y)];
    p[0] += c.r, p[1] += c.g, p[2] += c.b;
}

RGB Canvas::sample(float x, float y) const
{
    x = std::clamp(x, 0.0f, float(w_ - 1));
    y = std::clamp(y, 0.0f, float(h_ - 1));
    const int x0 = int(x), y0 = int(y);
    const int x1 = std::min(x0 + 1, w_ - 1), y1 = std::min(y0 + 1, h_ - 1);
    const float fx = x - float(x0), fy = y - float(y0);
    const RGB a = mix(get(x0, y0), get(x1, y0), fx);
    const RGB b = mix(get(x0, y1), get(x1, y1), fx);
    return mix(a, b, fy);
}

namespace {

// One box pass of the given radius over a strided line, in place.
void boxLine(float* data, int n, size_t stride, int r, bool wrap, std::vector<float>& tmp)
{
    if (r <= 0 || n <= 1)
        return;
    tmp.resize(size_t(n));
    auto read = [&](int i) {
        if (wrap) {
            i %= n;
            if (i < 0)
                i += n;
        } else {
            i = std::clamp(i, 0, n - 1);
        }
        return data[size_t(i) * stride];
    };
    double sum = 0;
    for (int i = -r; i <= r; ++i)
        sum += read(i);
    const double inv = 1.0 / (2 * r + 1);
    for (int i = 0; i < n; ++i) {
        tmp[size_t(i)] = float(sum * inv);
        sum += read(i + r + 1) - read(i - r);
    }
    for (int i = 0; i < n; ++i)
        data[size_t(i) * stride] = tmp[size_t(i)];
}

// One vertical box pass over all columns at once, walking whole rows so
// that memory is read in order.
void boxColumns(float* data, int w, int h, int channels, int r, bool wrap, std::vector<float>& out)
{
    const size_t rowLen = size_t(w) * size_t(channels);
    out.assign(rowLen * size_t(h), 0.0f);
    std::vector<double> sum(rowLen, 0.0);
    auto row = [&](int y) {
        if (wrap) {
            y %= h;
            if (y < 0)
                y += h;
        } else {
            y = std::clamp(y, 0, h - 1);
        }
        return data + size_t(y) * rowLen;
    };
    for (int y = -r; y <= r; ++y) {
        const float* src = row(y);
        for (size_t i = 0; i < rowLen; ++i)
            sum[i] += src[i];
    }
    const double inv = 1.0 / (2 * r + 1);
    for (int y = 0; y < h; ++y) {
        float* dst = out.data() + size_t(y) * rowLen;
        const float* add = row(y + r + 1);
        const float* sub = row(y - r);
        for (size_t i = 0; i < rowLen; ++i) {
            dst[i] = float(sum[i] * inv);
            sum[i] += double(add[i]) - double(sub[i]);
        }
    }
    std::copy(out.begin(), out.end(), data);
}

void blurPlanes(float* data, int w, int h, int channels, float radius, bool wrap)
{
    // Three box passes of this radius approximate a Gaussian of sigma ~ radius.
    const int r = std::max(0, int(std::lround(radius * 0.85f)));
    if (r == 0)
        return;
    std::vector<float> tmp, out;
    for (int pass = 0; pass < 3; ++pass) {
        for (int c = 0; c < channels; ++c)
            for (int y = 0; y < h; ++y)
                boxLine(data + size_t(y) * size_t(w) * size_t(channels) + size_t(c), w, size_t(channels), r, wrap, tmp);
        boxColumns(data, w, h, channels, r, wrap, out);
    }
}

}  // namespace

void Canvas::blur(float radius, bool wrap) { blurPlanes(px_.data(), w_, h_, 4, radius, wrap); }

void Field::blur(float radius, bool wrap) { blurPlanes(v_.data(), w_, h_, 1, radius, wrap); }

float Field::sample(float x, float y) const
{
    x = std::clamp(x, 0.0f, float(w_ - 1));
    y = std::clamp(y, 0.0f, float(h_ - 1));
    const int x0 = int(x), y0 = int(y);
    const int x1 = std::min(x0 + 1, w_ - 1), y1 = std::min(y0 + 1, h_ - 1);
    const float fx = x - float(x0), fy = y - float(y0);
    return mix(mix(at(x0, y0), at(x1, y0), fx), mix(at(x0, y1), at(x1, y1), fx), fy);
}

gfx::BitmapRef Canvas::toBitmap(bool withAlpha) const
{
    std::vector<uint8_t> out(size_t(w_) * size_t(h_) * 4);
    auto byte = [](float v) { return uint8_t(std::lround(clamp01(v) * 255.0f)); };
    for (size_t i = 0, n = size_t(w_) * size_t(h_); i < n; ++i) {
        const float* p = &px_[i * 4];
        const float a = withAlpha ? clamp01(p[3]) : 1.0f;
        const uint8_t ab = byte(a);
        // Premultiplied from the rounded alpha, so that the encoder's exact
        // unpremultiplication gives back the intended colour.
        const float ka = float(ab) / 255.0f;
        out[i * 4] = ab;
        out[i * 4 + 1] = byte(clamp01(p[0]) * ka);
        out[i * 4 + 2] = byte(clamp01(p[1]) * ka);
        out[i * 4 + 3] = byte(clamp01(p[2]) * ka);
    }
    auto bitmap = gfx::Bitmap::create(
        w_, h_, withAlpha ? gfx::AlphaInfo::PremultipliedFirst : gfx::AlphaInfo::NoneSkipFirst, std::move(out));
    if (!bitmap)
        throw std::runtime_error("bitmap: " + bitmap.error().localizedDescription());
    return *bitmap;
}

Canvas Canvas::resized(int width, int height) const
{
    Canvas out(width, height);
    const float sx = float(w_) / float(width), sy = float(h_) / float(height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            if (sx <= 1 && sy <= 1) {
                out.set(x, y, sample((float(x) + 0.5f) * sx - 0.5f, (float(y) + 0.5f) * sy - 0.5f));
                out.setAlpha(x, y, 1);
                continue;
            }
            const int x0 = int(float(x) * sx), x1 = std::max(x0 + 1, int(float(x + 1) * sx));
            const int y0 = int(float(y) * sy), y1 = std::max(y0 + 1, int(float(y + 1) * sy));
            RGB sum;
            float asum = 0;
            int n = 0;
            for (int yy = y0; yy < std::min(y1, h_); ++yy)
                for (int xx = x0; xx < std::min(x1, w_); ++xx) {
                    sum = sum + get(xx, yy);
                    asum += alpha(xx, yy);
                    ++n;
                }
            out.set(x, y, sum * (1.0f / float(std::max(n, 1))));
            out.setAlpha(x, y, asum / float(std::max(n, 1)));
        }
    return out;
}

namespace {

Field coverageOf(int width, int height, const std::function<void(gfx::BitmapContext&)>& draw)
{
    auto ctx = gfx::BitmapContext::create(width, height, gfx::AlphaInfo::PremultipliedFirst);
    if (!ctx)
        throw std::runtime_error("context: " + ctx.error().localizedDescription());
    gfx::BitmapContext& c = **ctx;
    // Paths are given with y down, as the rest of the generator works.
    c.translateCTM(0, height);
    c.scaleCTM(1, -1);
    draw(c);
    Field f(width, height);
    const uint8_t* data = c.data();
    // The buffer starts at the top row, as every bitmap of the graphics layer.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            f.at(x, y) = float(data[size_t(y) * c.bytesPerRow() + size_t(x) * 4]) / 255.0f;
    return f;
}

}  // namespace

Field pathCoverage(int width, int height, const gfx::Path& path, bool evenOdd)
{
    return coverageOf(width, height, [&](gfx::BitmapContext& c) {
        c.setFillColor(gfx::Color::white());
        c.beginPath();
        c.addPath(path);
        if (evenOdd)
            c.eoFillPath();
        else
            c.fillPath();
    });
}

Field strokeCoverage(int width, int height, const gfx::Path& path, float lineWidth)
{
    return coverageOf(width, height, [&](gfx::BitmapContext& c) {
        c.setStrokeColor(gfx::Color::white());
        c.setLineWidth(lineWidth);
        c.setLineCap(gfx::LineCap::Round);
        c.setLineJoin(gfx::LineJoin::Round);
        c.beginPath();
        c.addPath(path);
        c.strokePath();
    });
}

uint64_t seedFor(std::string_view name)
{
    uint64_t h = 1469598103934665603ull;
    for (unsigned char ch : name) {
        h ^= ch;
        h *= 1099511628211ull;
    }
    return h;
}

void fillDisc(Canvas& c, float cx, float cy, float r, const RGB& col, float opacity, float soft)
{
    soft = std::max(soft, 0.5f);
    const int x0 = std::max(0, int(std::floor(cx - r - soft))),
              x1 = std::min(c.width() - 1, int(std::ceil(cx + r + soft)));
    const int y0 = std::max(0, int(std::floor(cy - r - soft))),
              y1 = std::min(c.height() - 1, int(std::ceil(cy + r + soft)));
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            const float d = std::hypot(float(x) + 0.5f - cx, float(y) + 0.5f - cy);
            const float a = clamp01((r - d) / soft + 0.5f);
            if (a > 0)
                c.blend(x, y, col, a * opacity);
        }
}

void addGlow(Canvas& c, float cx, float cy, float sigma, const RGB& col)
{
    const float reach = sigma * 3.5f;
    const int x0 = std::max(0, int(cx - reach)), x1 = std::min(c.width() - 1, int(cx + reach));
    const int y0 = std::max(0, int(cy - reach)), y1 = std::min(c.height() - 1, int(cy + reach));
    const float k = -1.0f / (2 * sigma * sigma);
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            const float dx = float(x) + 0.5f - cx, dy = float(y) + 0.5f - cy;
            const float g = std::exp((dx * dx + dy * dy) * k);
            if (g > 1e-3f)
                c.add(x, y, col * g);
        }
}

float segmentDistance(float px, float py, float ax, float ay, float bx, float by)
{
    const float vx = bx - ax, vy = by - ay;
    const float len2 = vx * vx + vy * vy;
    float t = len2 > 0 ? ((px - ax) * vx + (py - ay) * vy) / len2 : 0;
    t = clamp01(t);
    return std::hypot(px - (ax + t * vx), py - (ay + t * vy));
}

void fillField(Canvas& c, const Field& coverage, const RGB& col, float opacity)
{
    for (int y = 0; y < c.height(); ++y)
        for (int x = 0; x < c.width(); ++x) {
            const float a = coverage.at(x, y);
            if (a > 0)
                c.blend(x, y, col, a * opacity);
        }
}

}  // namespace art
