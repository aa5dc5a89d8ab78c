#pragma once

// Running effects over small made-up photos and reading the stored bytes:
// the photos, the engine's reading and storing of a pixel, a fixture that
// runs an effect to its end, the checks every effect class shares (names,
// categories and parameters by variant, finite results at the ends of the
// parameter ranges) and runs cancelled at their first pixel.

#include "PostProcess/EngineTestUtil.h"
#include "PostProcess/PostProcessPixel.h"

#include "foundation/Bundle.h"
#include "foundation/Thread.h"
#include "support/TestHome.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace pixel_effect_test {

// Bytes are read as floats by this factor, in single precision, as the
// effects read them.
inline constexpr float kByte = kPostProcessByteScale;

// A pixel's colour bytes. Ints, so that a table can compute them and a
// missing result can read as -1.
struct Rgb {
    int r = 0, g = 0, b = 0;
    bool operator==(const Rgb&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const Rgb& c)
{
    return os << '(' << c.r << ", " << c.g << ", " << c.b << ')';
}

inline Rgb grey(int v) { return {v, v, v}; }

// A colour given in bytes as exact fractions of 255 (not the effects' reading).
inline RGBTriple rgb(int r, int g, int b) { return {r / 255.0f, g / 255.0f, b / 255.0f}; }

inline float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
inline RGBTriple clamp01(const RGBTriple& c) { return {clamp01(c.r), clamp01(c.g), clamp01(c.b)}; }

// A colour read as the effects read it.
inline RGBTriple readBytes(const Rgb& c) { return {c.r * kByte, c.g * kByte, c.b * kByte}; }

// The bytes the engine stores for a result (clamped, times 255, truncated).
inline Rgb stored(const RGBTriple& c)
{
    return {PostProcessStoreChannel(c.r), PostProcessStoreChannel(c.g), PostProcessStoreChannel(c.b)};
}

using PhotoFn = std::function<Rgb(int x, int y)>;

// An opaque bitmap of w x h whose pixel (x, y) is f(x, y), in `layout`: the
// engine's alpha-first bytes, or alpha-last as image files are written.
inline gfx::BitmapRef makeBitmap(int w, int h, const PhotoFn& f,
                                 gfx::AlphaInfo layout = gfx::AlphaInfo::PremultipliedFirst)
{
    std::vector<uint8_t> bytes(size_t(w) * size_t(h) * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const Rgb c = f(x, y);
            uint8_t* p = bytes.data() + (size_t(y) * size_t(w) + size_t(x)) * 4;
            if (layout == gfx::AlphaInfo::PremultipliedFirst) {
                p[0] = 255, p[1] = uint8_t(c.r), p[2] = uint8_t(c.g), p[3] = uint8_t(c.b);
            } else {
                p[0] = uint8_t(c.r), p[1] = uint8_t(c.g), p[2] = uint8_t(c.b), p[3] = 255;
            }
        }
    return gfx::Bitmap::create(w, h, layout, std::move(bytes)).value();
}

// An opaque photo of w x h whose pixel (x, y) is f(x, y).
inline gfx::ImageRef makePhoto(int w, int h, const PhotoFn& f) { return gfx::Image::make(makeBitmap(w, h, f)); }

// Channels changing at different rates along both axes, no two neighbours
// alike: the pattern of the blurring effects' tests.
inline Rgb gradientRamp(int x, int y) { return {uint8_t(x * 3 + y), uint8_t(x + y * 5), uint8_t((x ^ y) & 255)}; }

// A photo of one row holding the given pixels.
inline gfx::ImageRef rowPhoto(const std::vector<Rgb>& pixels)
{
    return makePhoto(int(pixels.size()), 1, [&](int x, int) { return pixels[size_t(x)]; });
}

// A picture in the engine's layout (what a run leaves as the current image).
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> bytes;

    Rgb at(int x, int y) const
    {
        const uint8_t* p = bytes.data() + (size_t(y) * size_t(width) + size_t(x)) * 4;
        return {p[1], p[2], p[3]};
    }
    // Every pixel, row by row.
    std::vector<Rgb> pixels() const
    {
        std::vector<Rgb> out;
        for (int y = 0; y < height && !bytes.empty(); ++y)
            for (int x = 0; x < width; ++x)
                out.push_back(at(x, y));
        return out;
    }
};

inline Picture currentPicture() { return {g_width, g_height, engine_test::currentImageBytes()}; }

// The current image's pixels, row by row; none without a current image.
inline std::vector<Rgb> currentPixels() { return currentPicture().pixels(); }

// Pixel (x, y) of engine bytes (alpha first) of an image w pixels wide.
inline Rgb pixelOf(const std::vector<uint8_t>& bytes, int w, int x, int y)
{
    const uint8_t* p = bytes.data() + (size_t(y) * size_t(w) + size_t(x)) * 4;
    return {p[1], p[2], p[3]};
}

// Pixel (x, y) of engine bytes holds what the engine stores for `want`.
inline void expectStoredPixel(const std::vector<uint8_t>& bytes, int w, int x, int y, const RGBTriple& want)
{
    EXPECT_EQ(pixelOf(bytes, w, x, y), stored(want)) << "at " << x << ", " << y;
}

inline Rgb currentPixel(int x, int y)
{
    const uint8_t* p = gp_data + (size_t(y) * size_t(g_width) + size_t(x)) * 4;
    return {p[1], p[2], p[3]};
}

// A parameter's expected title, range and default.
struct ExpectedParameter {
    std::string name;
    float min, max, def;
};

inline void expectParam(PostProcessParameter* p, const std::optional<ExpectedParameter>& expected,
                        const std::string& what)
{
    if (!expected) {
        EXPECT_EQ(p, nullptr) << what;
        return;
    }
    ASSERT_NE(p, nullptr) << what;
    EXPECT_EQ(p->name(), expected->name) << what;
    EXPECT_FLOAT_EQ(p->min_value(), expected->min) << what;
    EXPECT_FLOAT_EQ(p->max_value(), expected->max) << what;
    EXPECT_FLOAT_EQ(p->default_value(), expected->def) << what;
    EXPECT_FLOAT_EQ(p->value(), expected->def) << what;
}

// What an effect variant answers about itself.
struct Identity {
    int type;
    std::string name;
    std::string category;
    std::optional<ExpectedParameter> param1;
    std::optional<ExpectedParameter> param2;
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
    return makePhoto(9, 9, [](int x, int y) -> Rgb {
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
    return makePhoto(14, 10, [](int x, int y) -> Rgb {
        if (y < 4)
            return x < 7 ? Rgb{20, 20, 20} : Rgb{235, 235, 235};
        if (y < 7)
            return {x * 18, 255 - x * 15, (x * 40 + y * 9) % 256};
        return x % 4 < 2 ? Rgb{220, 30, 40} : Rgb{40, 90, 200};
    });
}

// Each test starts from an uninitialised engine (EngineTest) and runs effects
// to their end on a worker.
class PixelEffectTest : public engine_test::EngineTest {
protected:
    // A full run of `effect` on `photo` from a clean engine; the result picture.
    static Picture runOn(const std::shared_ptr<PostProcess>& effect, const gfx::ImageRef& photo)
    {
        PostProcess::global_clean();
        effect->prepare(photo);
        runToEnd(effect);
        return currentPicture();
    }
    // The same, as the result's pixels row by row.
    static std::vector<Rgb> run(const std::shared_ptr<PostProcess>& effect, const gfx::ImageRef& image)
    {
        return runOn(effect, image).pixels();
    }
    static std::vector<Rgb> runRow(const std::shared_ptr<PostProcess>& effect, const std::vector<Rgb>& pixels)
    {
        return run(effect, rowPhoto(pixels));
    }
    static Rgb runPixel(const std::shared_ptr<PostProcess>& effect, const Rgb& pixel)
    {
        const std::vector<Rgb> out = runRow(effect, {pixel});
        return out.empty() ? Rgb{-1, -1, -1} : out[0];
    }

    // The engine set up on `photo` and the effect's run prepared, without
    // running it: for looking at what prepare_for_process computed. Call
    // effect.process_ended() when done.
    static void prepareOnly(PostProcess& effect, const gfx::ImageRef& photo)
    {
        PostProcess::global_clean();
        effect.prepare(photo);
        effect.pre_init();
        effect.prepare_for_process();
    }
};

// Whether an effect holds the pictures of its run (a texture, a work buffer,
// a paper): one of its accessors, or a test's own question.
template <class Effect>
using HoldsFn = std::function<bool(const Effect&)>;

// An effect whose run cancels itself at its first pixel, noting whether the
// effect held its pictures (as `holds` tells) when its pixels began. That is
// asked on the run's own thread, at the end of prepare_for_process: accessors
// may take the effect's lock, which the run holds. Effects whose pixels are
// independent, or drawn ahead, compute spans on the engine's workers, so the
// first span counts too, and the cancel goes to the run's thread.
template <class Effect>
class CancelAtFirstPixel : public Effect {
public:
    using Effect::Effect;
    HoldsFn<Effect> holds;
    bool heldAtFirstPixel = false;
    std::atomic<bool> reachedPixels{false};

    void prepare_for_process() override
    {
        Effect::prepare_for_process();
        heldAtFirstPixel = holds && holds(*this);
        run_ = fnd::Thread::current();
    }
    RGBTriple process_pixel(int x, int y, int pass) override
    {
        cancelOnce();
        return Effect::process_pixel(x, y, pass);
    }
    void process_span(int x, int y, int count, int pass, RGBTriple* out) override
    {
        cancelOnce();
        Effect::process_span(x, y, count, pass, out);
    }
    void process_span_from_values(int x, int y, int count, const int32_t* values, size_t stride,
                                  RGBTriple* out) override
    {
        cancelOnce();
        Effect::process_span_from_values(x, y, count, values, stride, out);
    }

private:
    void cancelOnce()
    {
        if (!reachedPixels.exchange(true))
            run_->cancel();
    }
    std::shared_ptr<fnd::Thread> run_;
};

// Runs `effect` on a small photo from a clean engine, cancelled at its first
// pixel: it held its pictures then, the run ended as cancelled and the
// current image is as it was.
template <class Effect>
void runCancelledAtFirstPixel(const std::shared_ptr<CancelAtFirstPixel<Effect>>& effect)
{
    PostProcess::global_clean();
    engine_test::Recorder recorder;
    effect->prepare(makePhoto(48, 32, [](int x, int y) { return Rgb{x * 5, y * 7, 90}; }));
    auto thread = PostProcess::startProcessThread(effect);
    ASSERT_TRUE(thread);
    thread->join();
    engine_test::Recorder::drainMainLoop();
    EXPECT_TRUE(effect->reachedPixels);
    EXPECT_TRUE(effect->heldAtFirstPixel) << "the run's pictures are held while it runs";
    EXPECT_EQ(recorder.count(kPostProcessProcessCancelledNotification), 1u);
    EXPECT_EQ(recorder.count(kPostProcessEndProcessNotification), 0u);
    EXPECT_EQ(currentPicture().at(5, 3), (Rgb{25, 21, 90}));
}

// A run of Effect variant `type` cancelled in its pixel loop holds its
// pictures while it runs and releases them when it ends.
template <class Effect>
void expectReleasedAfterCancel(int type, HoldsFn<Effect> holds)
{
    auto effect = std::make_shared<CancelAtFirstPixel<Effect>>(nullptr, 0);
    effect->set_type(type);
    effect->holds = holds;
    runCancelledAtFirstPixel<Effect>(effect);
    EXPECT_FALSE(holds(*effect)) << "released when the cancelled run ended";
}

// The same for an effect whose picture is its texture().
template <class Effect>
void expectTextureFreedAfterCancel(int type)
{
    expectReleasedAfterCancel<Effect>(type, [](const Effect& e) { return e.texture() != nullptr; });
}

// An engine test whose effects read their textures from a folder of its own,
// which the test fills: `folder_` is the bundle's only resource root while
// the test runs, and no named image stays cached across tests.
class ResourceFolderEngineTest : public engine_test::EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        folder_ = testing_support::makeTempFolder("resources");
        fnd::Bundle::main().setResourceRoots({folder_});
        gfx::Image::clearNamedCache();
    }
    void TearDown() override
    {
        fnd::Bundle::main().setResourceRoots({});
        gfx::Image::clearNamedCache();
        EngineTest::TearDown();
    }
    std::string folder_;
};

}  // namespace pixel_effect_test
