#pragma once

// Running the colour-look effects over small made-up photos and reading the
// stored bytes, plus the checks every effect class shares: names,
// categories and parameters by variant, and finite results at the ends of
// the parameter ranges.

#include "PostProcess/EngineTestUtil.h"
#include "PostProcess/PostProcessPixel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace color_effect_test {

// Bytes are read as floats by this factor, in single precision, as the
// effects read them.
inline constexpr float kByte = 0.003921569f;

struct Rgb {
    int r = 0, g = 0, b = 0;
    bool operator==(const Rgb&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const Rgb& c)
{
    return os << '(' << c.r << ", " << c.g << ", " << c.b << ')';
}

inline Rgb grey(int v) { return {v, v, v}; }

// The engine's reading of a byte triple.
inline RGBTriple readBytes(const Rgb& c) { return {c.r * kByte, c.g * kByte, c.b * kByte}; }

// The bytes the engine stores for a result (clamped, times 255, truncated).
inline Rgb stored(const RGBTriple& c)
{
    uint8_t p[4];
    PostProcessStorePixel(p, c);
    return {p[1], p[2], p[3]};
}

using PhotoFn = std::function<Rgb(int x, int y)>;

// An opaque photo of w x h whose pixel (x, y) is f(x, y).
inline gfx::ImageRef photo(int w, int h, const PhotoFn& f)
{
    std::vector<uint8_t> bytes(size_t(w) * size_t(h) * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const Rgb c = f(x, y);
            uint8_t* p = bytes.data() + (size_t(y) * size_t(w) + size_t(x)) * 4;
            p[0] = 255;
            p[1] = uint8_t(c.r);
            p[2] = uint8_t(c.g);
            p[3] = uint8_t(c.b);
        }
    return gfx::Image::make(gfx::Bitmap::create(w, h, gfx::AlphaInfo::PremultipliedFirst, std::move(bytes)).value());
}

// A photo of one row holding the given pixels.
inline gfx::ImageRef rowPhoto(const std::vector<Rgb>& pixels)
{
    return photo(int(pixels.size()), 1, [&](int x, int) { return pixels[size_t(x)]; });
}

// The current image's pixels, row by row.
inline std::vector<Rgb> currentPixels()
{
    std::vector<Rgb> out;
    if (!gp_data)
        return out;
    for (size_t i = 0; i < size_t(g_width) * size_t(g_height); ++i)
        out.push_back({gp_data[i * 4 + 1], gp_data[i * 4 + 2], gp_data[i * 4 + 3]});
    return out;
}

inline Rgb currentPixel(int x, int y)
{
    const uint8_t* p = gp_data + (size_t(y) * size_t(g_width) + size_t(x)) * 4;
    return {p[1], p[2], p[3]};
}

// A parameter's expected title, range and default.
struct ParamSpec {
    std::string name;
    float min, max, def;
};

inline void expectParam(PostProcessParameter* p, const std::optional<ParamSpec>& spec, const std::string& what)
{
    if (!spec) {
        EXPECT_EQ(p, nullptr) << what;
        return;
    }
    ASSERT_NE(p, nullptr) << what;
    EXPECT_EQ(p->name(), spec->name) << what;
    EXPECT_FLOAT_EQ(p->min_value(), spec->min) << what;
    EXPECT_FLOAT_EQ(p->max_value(), spec->max) << what;
    EXPECT_FLOAT_EQ(p->default_value(), spec->def) << what;
    EXPECT_FLOAT_EQ(p->value(), spec->def) << what;
}

// What an effect variant answers about itself.
struct Identity {
    int type;
    std::string name;
    std::string category;
    std::optional<ParamSpec> param1;
    std::optional<ParamSpec> param2;
};

using EffectFactory = std::function<std::shared_ptr<PostProcess>()>;

// Checks each row on a fresh effect with its variant set; the parameters are
// made on the first request and are the same objects afterwards.
inline void expectIdentities(const EffectFactory& make, const std::vector<Identity>& rows)
{
    for (const Identity& row : rows) {
        auto effect = make();
        effect->set_type(row.type);
        const std::string what = "variant " + std::to_string(row.type);
        EXPECT_EQ(effect->get_name(), row.name) << what;
        EXPECT_EQ(effect->get_display_name(), row.name) << what;
        EXPECT_EQ(effect->get_categorie(), row.category) << what;
        expectParam(effect->param_1(), row.param1, what + " param_1");
        expectParam(effect->param_2(), row.param2, what + " param_2");
        EXPECT_EQ(effect->param_1(), effect->param_1()) << what;
        EXPECT_EQ(effect->param_2(), effect->param_2()) << what;
    }
}

// A 9 x 9 photo with black, white, saturated colours, flat areas and hard
// edges, for the range checks.
inline gfx::ImageRef mixedPhoto()
{
    return photo(9, 9, [](int x, int y) -> Rgb {
        if (x < 3 && y < 3)
            return {0, 0, 0};
        if (x > 5 && y < 3)
            return {255, 255, 255};
        if (y > 5)
            return {x * 30 % 256, 255 - x * 25, (x * y * 17) % 256};
        return {x % 2 ? 255 : 0, y % 2 ? 200 : 10, (x + y) % 3 ? 128 : 40};
    });
}

// Runs the per-pixel operation of the effect directly (no worker) over every
// pixel of `image` and hands each unclamped result to `check`. The engine is
// set up from the image first; prepare_for_process and process_ended
// bracket the pixels as in a run.
inline void forEachResult(PostProcess& effect, const gfx::ImageRef& image,
                          const std::function<void(int x, int y, const RGBTriple&)>& check)
{
    PostProcess::global_clean();
    effect.prepare(image);
    effect.pre_init();
    ASSERT_NE(gp_data, nullptr);
    effect.prepare_for_process();
    for (int x = 0; x < g_width; ++x)
        for (int y = 0; y < g_height; ++y)
            check(x, y, effect.process_pixel(x, y, 0));
    effect.process_ended();
    effect.freeMemory();
    PostProcess::global_clean();
}

// For every variant and every combination of the parameters at their
// minimum, maximum, default and 0 (a value presets and saved defaults can
// carry), every pixel of the mixed photo gives a finite result: no division
// by zero, no NaN from a parameter.
inline void expectFiniteOverRanges(const EffectFactory& make, const std::vector<int>& variants)
{
    for (int type : variants) {
        auto probe = make();
        probe->set_type(type);
        std::vector<float> v1{0.0f}, v2{0.0f};
        bool has1 = false, has2 = false;
        if (PostProcessParameter* p = probe->param_1()) {
            v1 = {p->min_value(), p->max_value(), p->default_value(), 0.0f};
            has1 = true;
        }
        if (PostProcessParameter* p = probe->param_2()) {
            v2 = {p->min_value(), p->max_value(), p->default_value(), 0.0f};
            has2 = true;
        }
        for (float a : v1)
            for (float b : v2) {
                auto effect = make();
                effect->set_type(type);
                if (has1)
                    effect->param_1()->setValue(a);
                if (has2)
                    effect->param_2()->setValue(b);
                forEachResult(*effect, mixedPhoto(), [&](int x, int y, const RGBTriple& c) {
                    EXPECT_TRUE(std::isfinite(c.r) && std::isfinite(c.g) && std::isfinite(c.b))
                        << effect->get_name() << " at (" << x << ", " << y << ") with " << a << ", " << b;
                });
            }
    }
}

// The bytes a formula gives at every pixel of `image`, row by row. The
// engine is set up on the image while the formula runs, so that it can call
// the neighbourhood kernels (they read the current image); it is left
// uninitialised afterwards.
inline std::vector<Rgb> expectedOver(const gfx::ImageRef& image,
                                     const std::function<RGBTriple(int x, int y, const RGBTriple& c)>& formula)
{
    std::vector<Rgb> out;
    PostProcess::global_clean();
    if (!PostProcess::global_pre_init(image))
        return out;
    for (int y = 0; y < g_height; ++y)
        for (int x = 0; x < g_width; ++x)
            out.push_back(stored(formula(x, y, readBytes(currentPixel(x, y)))));
    PostProcess::global_clean();
    return out;
}

// A 14 x 10 photo with flat areas, a hard black-to-white edge, gradients and
// saturated colours: the neighbourhood effects' test picture.
inline gfx::ImageRef scenePhoto()
{
    return photo(14, 10, [](int x, int y) -> Rgb {
        if (y < 4)
            return x < 7 ? Rgb{20, 20, 20} : Rgb{235, 235, 235};
        if (y < 7)
            return {x * 18, 255 - x * 15, (x * 40 + y * 9) % 256};
        return x % 4 < 2 ? Rgb{220, 30, 40} : Rgb{40, 90, 200};
    });
}

// Each test starts from an uninitialised engine (EngineTest) and runs effects
// to their end on a worker.
class ColorEffectTest : public engine_test::EngineTest {
protected:
    // A full run of the effect on `image` from a fresh engine; the result's pixels.
    std::vector<Rgb> run(const std::shared_ptr<PostProcess>& effect, const gfx::ImageRef& image)
    {
        PostProcess::global_clean();
        effect->prepare(image);
        runToEnd(effect);
        return currentPixels();
    }
    std::vector<Rgb> runRow(const std::shared_ptr<PostProcess>& effect, const std::vector<Rgb>& pixels)
    {
        return run(effect, rowPhoto(pixels));
    }
    Rgb runPixel(const std::shared_ptr<PostProcess>& effect, const Rgb& pixel)
    {
        const std::vector<Rgb> out = runRow(effect, {pixel});
        return out.empty() ? Rgb{-1, -1, -1} : out[0];
    }
};

}  // namespace color_effect_test
