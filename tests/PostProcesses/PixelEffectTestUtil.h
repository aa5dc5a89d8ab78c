#pragma once

// Running one effect over a small made-up photo and reading the result, for
// the tests of the per-pixel effect classes.

#include "PostProcess/EngineTestUtil.h"
#include "PostProcess/PostProcessPixel.h"

#include "foundation/Thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace pixel_effect_test {

// Bytes are read as floats by this factor, in single precision, as the
// effects read them.
inline constexpr float kByte = 0.003921569f;

struct Rgb {
    uint8_t r = 0, g = 0, b = 0;
    bool operator==(const Rgb&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const Rgb& c)
{
    return os << '(' << int(c.r) << ", " << int(c.g) << ", " << int(c.b) << ')';
}

using PhotoFn = std::function<Rgb(int x, int y)>;

// An opaque photo of w x h whose pixel (x, y) is f(x, y).
inline gfx::ImageRef makePhoto(int w, int h, const PhotoFn& f)
{
    std::vector<uint8_t> bytes(size_t(w) * size_t(h) * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const Rgb c = f(x, y);
            uint8_t* p = bytes.data() + (size_t(y) * size_t(w) + size_t(x)) * 4;
            p[0] = 255;
            p[1] = c.r;
            p[2] = c.g;
            p[3] = c.b;
        }
    return gfx::Image::make(gfx::Bitmap::create(w, h, gfx::AlphaInfo::PremultipliedFirst, std::move(bytes)).value());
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
};

inline Picture currentPicture()
{
    return {g_width, g_height, engine_test::currentImageBytes()};
}

// What the run stores for a computed triple.
inline Rgb stored(const RGBTriple& c)
{
    return {PostProcessStoreChannel(c.r), PostProcessStoreChannel(c.g), PostProcessStoreChannel(c.b)};
}

// A colour read as the effects read it.
inline RGBTriple asFloats(const Rgb& c) { return {c.r * kByte, c.g * kByte, c.b * kByte}; }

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
    effect->prepare(makePhoto(48, 32, [](int x, int y) { return Rgb{uint8_t(x * 5), uint8_t(y * 7), 90}; }));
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

}  // namespace pixel_effect_test
