#include "EngineTestUtil.h"

#include "PostProcess/Additional/Texture.h"
#include "PostProcess/ClampToUnit.h"
#include "PostProcess/PostProcessBufferPool.h"
#include "PostProcess/PostProcessPixel.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>

using namespace engine_test;

namespace {

// The base effect's pixel: every channel of the source doubled.
uint8_t doubled(uint8_t byte) { return PostProcessStoreChannel(byte * 0.003921569f * 2.0f); }

class ConstantEffect : public PostProcess {
public:
    explicit ConstantEffect(RGBTriple value) : PostProcess(nullptr, 0), value_(value) {}
    std::string get_name() const override { return "Constant"; }
    RGBTriple process_pixel(int, int, int) override { return value_; }

private:
    RGBTriple value_;
};

// Cancels its own worker while computing column `cancelColumn`; counts the
// hooks and owns a scratch buffer from prepare_for_process to process_ended.
class CancellingEffect : public PostProcess {
public:
    explicit CancellingEffect(int cancelColumn) : PostProcess(nullptr, 3), cancelColumn_(cancelColumn) {}
    std::string get_name() const override { return "Cancelling"; }
    void prepare_for_process() override
    {
        ++prepared;
        scratch_ = new std::vector<float>(1024, 1.0f);
    }
    RGBTriple process_pixel(int x, int y, int pass) override
    {
        if (x == cancelColumn_ && y == 0)
            fnd::Thread::current()->cancel();
        (*scratch_)[size_t(x) % scratch_->size()] += 1.0f;  // the scratch must exist during the loop
        return PostProcess::process_pixel(x, y, pass);
    }
    void after_pass(int) override { ++afterPasses; }
    void process_ended() override
    {
        ++ended;
        delete scratch_;
        scratch_ = nullptr;
    }
    int prepared = 0;
    int afterPasses = 0;
    int ended = 0;

private:
    int cancelColumn_;
    std::vector<float>* scratch_ = nullptr;
};

class CustomEffect : public PostProcess {
public:
    explicit CustomEffect(bool makesImage) : PostProcess(nullptr, 7), makesImage_(makesImage) {}
    std::string get_name() const override { return "Custom"; }
    bool has_custom_process_function() const override { return true; }
    gfx::ImageRef custom_process_function() override
    {
        sourceWidth = m_img ? m_img->pixelWidth() : -1;
        return makesImage_ ? makeImage(3, 2) : nullptr;
    }
    int sourceWidth = 0;

private:
    bool makesImage_;
};

// Short of memory in one of the places a run allocates: a full-size working
// buffer from the pool in prepare_for_process (as the blurs and the brush
// painter take theirs), a band on a worker thread, or its own process
// function. Counts its process_ended.
class HungryEffect : public PostProcess {
public:
    enum class Where { WorkingBuffer, Band, CustomFunction };
    explicit HungryEffect(Where where) : PostProcess(nullptr, 0), where_(where) {}
    std::string get_name() const override { return "Hungry"; }
    bool pixels_are_independent() const override { return true; }
    bool has_custom_process_function() const override { return where_ == Where::CustomFunction; }
    void prepare_for_process() override
    {
        if (where_ == Where::WorkingBuffer) {
            working_ = tex_create_empty(g_width, g_height, 4);
            if (!working_)
                throw std::bad_alloc();
        }
    }
    void process_span(int x, int y, int count, int pass, RGBTriple* out) override
    {
        if (where_ == Where::Band && x > 0)  // never the caller's first band alone
            throw std::bad_alloc();
        PostProcess::process_span(x, y, count, pass, out);
    }
    gfx::ImageRef custom_process_function() override { throw std::bad_alloc(); }
    void process_ended() override { ++ended; }
    int ended = 0;

private:
    Where where_;
    TextureRef working_;
};

std::vector<uint8_t> fullRunOfSource(int w, int h)
{
    std::vector<uint8_t> out(size_t(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = out.data() + (size_t(y) * w + x) * 4;
            p[0] = 255;
            p[1] = doubled(sourceR(x, y));
            p[2] = doubled(sourceG(x, y));
            p[3] = doubled(sourceB(x, y));
        }
    return out;
}

}  // namespace

TEST(PostProcessStore, ClampsTimes255AndTruncatesWithNaNSafeBounds)
{
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float value;
        uint8_t byte;
    } cases[] = {{-0.2f, 0}, {1.7f, 255}, {0.999f, 254}, {0.5f, 127},        {1.0f, 255},      {0.0f, 0},
                 {-0.0f, 0}, {inf, 255},  {-inf, 0},     {std::nanf(""), 0}, {0.003921569f, 1}};
    for (const Case& c : cases)
        EXPECT_EQ(PostProcessStoreChannel(c.value), c.byte) << c.value;
}

TEST(ClampToUnit, KeepsZeroToOneAndSendsNaNAndNegativeZeroToZero)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double cases[][2] = {{-0.2, 0.0}, {1.7, 1.0}, {0.25, 0.25}, {1.0, 1.0},
                               {-0.0, 0.0}, {inf, 1.0}, {-inf, 0.0},  {std::nan(""), 0.0}};
    for (const auto& c : cases) {
        const double d = clamp_to_unit(c[0]);
        const float f = clamp_to_unit(float(c[0]));
        EXPECT_EQ(d, c[1]) << c[0];
        EXPECT_EQ(f, float(c[1])) << c[0];
        // As `v > 0 ? v : 0` gives: a positive zero.
        EXPECT_FALSE(std::signbit(d) || std::signbit(f)) << c[0];
    }
}

TEST_F(EngineTest, FullRunStoresClampedTruncatedBytesWithOpaqueAlpha)
{
    struct Case {
        RGBTriple value;
        uint8_t argb[4];
    } cases[] = {{{-0.2f, 1.7f, 0.999f}, {255, 0, 255, 254}},
                 {{std::nanf(""), 0.5f, std::numeric_limits<float>::infinity()}, {255, 0, 127, 255}}};
    for (const Case& c : cases) {
        PostProcess::global_clean();
        auto effect = std::make_shared<ConstantEffect>(c.value);
        effect->prepare(makeImage(6, 4));
        effect->set_silent_mode(true);
        runToEnd(effect);
        ASSERT_TRUE(gp_data);
        for (size_t i = 0; i < size_t(6 * 4); ++i)
            ASSERT_EQ(0, std::memcmp(gp_data + i * 4, c.argb, 4)) << "pixel " << i;
    }
}

TEST_F(EngineTest, ScreenScaleCombinesScreenQualityAndHighResolutionFactor)
{
    struct Case {
        float screen;
        int quality;  // -1: absent
        float expected;
    } cases[] = {{1, -1, 0.4f}, {1, 0, 0.4f}, {1, 1, 0.8f},    {1, 2, 1.0f}, {1, 7, 1.0f},
                 {2, 2, 1.5f},  {2, 0, 0.6f}, {1.5f, 2, 1.5f}, {0, 2, 1.0f}};
    for (const Case& c : cases) {
        PostProcess::setScreenScale(c.screen);
        if (c.quality < 0)
            fnd::UserDefaults::standard().removeObjectForKey(kPostProcessPreviewQualityKey);
        else
            fnd::UserDefaults::standard().setInteger(c.quality, kPostProcessPreviewQualityKey);
        EXPECT_FLOAT_EQ(PostProcess::GetScreenScale(), c.expected) << c.screen << " " << c.quality;
    }
}

TEST_F(EngineTest, PreviewGridIsSizedByTheIntegerQuotientRule)
{
    struct Case {
        int w, h;
        float screen;
        int quality;
        int areaW, areaH;
        int step, gridW, gridH;
    } cases[] = {
        {2048, 1536, 2, 2, 640, 480, 2, 1024, 768},
        {2048, 1536, 2, 0, 640, 480, 5, 410, 308},
        {1536, 2048, 1, 2, 640, 480, 4, 384, 512},
        {1000, 1999, 1, 2, 600, 800, 1, 1000, 1999},
        {1000, 2000, 1, 2, 600, 800, 2, 500, 1000},
        {100, 80, 1, 2, 640, 480, 1, 100, 80},
        // Square: H / W = 1 exceeds 480 / 640 = 0, so it is sized by height.
        {3000, 3000, 1, 2, 640, 480, 6, 500, 500},
        {7, 5, 1, 2, 3, 2, 2, 4, 3},
        {1, 1, 1, 2, 640, 480, 1, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " s" << c.screen << " q" << c.quality);
        PostProcess::global_clean();
        PostProcess::setScreenScale(c.screen);
        fnd::UserDefaults::standard().setInteger(c.quality, kPostProcessPreviewQualityKey);
        gPreviewWidth = c.areaW;
        gPreviewHeight = c.areaH;
        ASSERT_TRUE(PostProcess::global_pre_init(makeImage(c.w, c.h)));
        EXPECT_TRUE(g_global_pre_inited);
        EXPECT_EQ(g_width, c.w);
        EXPECT_EQ(g_height, c.h);
        EXPECT_EQ(g_bypr, c.w * 4);
        EXPECT_EQ(g_preview_step_x, c.step);
        EXPECT_EQ(g_preview_step_y, c.step);
        EXPECT_EQ(g_preview_w, c.gridW);
        EXPECT_EQ(g_preview_h, c.gridH);
        // The block has one spare column and row and starts out zero.
        const size_t bytes = size_t(c.gridW + 1) * size_t(c.gridH + 1) * 4;
        size_t nonzero = 0;
        for (size_t i = 0; i < bytes; ++i)
            nonzero += gp_preview_buf[i] != 0;
        EXPECT_EQ(nonzero, 0u);
    }
}

TEST_F(EngineTest, SourceIsCopiedAsStoredAndInitialisationHappensOnce)
{
    ASSERT_TRUE(PostProcess::global_pre_init(makeImage(9, 4)));
    EXPECT_EQ(currentImageBytes(), makeImage(9, 4)->bitmap()->pixels(gfx::AlphaInfo::PremultipliedFirst));
    // Already initialised: a second source changes nothing.
    EXPECT_TRUE(PostProcess::global_pre_init(makeImage(3, 3)));
    EXPECT_EQ(g_width, 9);
    PostProcess::global_clean();
    EXPECT_FALSE(g_global_pre_inited);
    EXPECT_EQ(gp_data, nullptr);
    EXPECT_EQ(gp_preview_buf, nullptr);
    EXPECT_EQ(g_width, 0);
    EXPECT_EQ(g_height, 0);
    EXPECT_EQ(g_preview_w, 0);
    EXPECT_FALSE(PostProcess::global_pre_init(nullptr));
    EXPECT_FALSE(g_global_pre_inited);
}

TEST_F(EngineTest, NonSilentFullRunPostsProgressThenEndOnTheMainThread)
{
    Recorder recorder;
    auto effect = std::make_shared<ConstantEffect>(RGBTriple{0.5f, 0.5f, 0.5f});
    effect->prepare(makeImage(20, 5));
    runToEnd(effect);

    const auto seen = recorder.seen();
    ASSERT_EQ(seen.size(), 5u);
    EXPECT_EQ(recorder.progressTexts(), (std::vector<std::string>{"0.000000", "0.000000", "49.000000", "100.000000"}));
    EXPECT_EQ(seen.back().name, kPostProcessEndProcessNotification);
    EXPECT_EQ(seen.back().object, effect.get());
    EXPECT_FALSE(seen.back().failed);
    EXPECT_FALSE(seen.back().hasResultImage);
    for (const Seen& s : seen)
        EXPECT_TRUE(s.onMainThread) << s.name;
    EXPECT_EQ(effect->get_complete_precent(), 0);
}

TEST_F(EngineTest, SilentFullRunPostsOnlyEndAndStillReplacesTheImage)
{
    Recorder recorder;
    auto effect = std::make_shared<ConstantEffect>(RGBTriple{0.5f, 0.5f, 0.5f});
    effect->prepare(makeImage(20, 5));
    effect->set_silent_mode(true);
    runToEnd(effect);
    const auto seen = recorder.seen();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].name, kPostProcessEndProcessNotification);
    ASSERT_TRUE(gp_data);
    EXPECT_EQ(gp_data[1], 127);
}

TEST_F(EngineTest, LargeRunPostsAtMostAHundredRisingPercents)
{
    Recorder recorder;
    auto effect = std::make_shared<ConstantEffect>(RGBTriple{0.1f, 0.2f, 0.3f});
    effect->prepare(makeImage(2048, 1536));
    runToEnd(effect);
    const auto texts = recorder.progressTexts();
    ASSERT_EQ(texts.size(), 102u);
    EXPECT_EQ(texts[0], "0.000000");
    EXPECT_EQ(texts[1], "0.000000");
    for (size_t i = 2; i < texts.size(); ++i)
        EXPECT_GT(std::stod(texts[i]), std::stod(texts[i - 1])) << i;
    EXPECT_EQ(texts[100], "99.000000");
    EXPECT_EQ(texts.back(), "100.000000");
    EXPECT_EQ(recorder.count(kPostProcessEndProcessNotification), 1u);
}

TEST_F(EngineTest, PreviewRunSamplesTheGridAndLeavesTheCurrentImage)
{
    gPreviewWidth = 3;
    gPreviewHeight = 2;
    Recorder recorder;
    const gfx::ImageRef source = makeImage(7, 5);
    auto preview = std::make_shared<PostProcess>(nullptr, 0);
    preview->prepare(source);
    preview->set_preview_mode(true);
    runToEnd(preview);

    EXPECT_FALSE(preview->isPreviewMode());
    EXPECT_EQ(recorder.progressTexts(), std::vector<std::string>{"0.000000"});
    EXPECT_EQ(recorder.count(kPostProcessEndProcessNotification), 1u);
    ASSERT_EQ(g_preview_step_x, 2);
    ASSERT_EQ(g_preview_w, 4);
    ASSERT_EQ(g_preview_h, 3);
    EXPECT_EQ(currentImageBytes(), source->bitmap()->pixels(gfx::AlphaInfo::PremultipliedFirst));
    const std::vector<uint8_t> grid(gp_preview_buf, gp_preview_buf + 4 * 3 * 4);
    const gfx::ImageRef previewImage = PostProcess::resultImageFromCurrentDataIsPreview(true);
    ASSERT_TRUE(previewImage);
    EXPECT_EQ(previewImage->pixelWidth(), 4);
    EXPECT_EQ(previewImage->pixelHeight(), 3);
    EXPECT_EQ(previewImage->bitmap()->pixels(gfx::AlphaInfo::PremultipliedFirst), grid);

    // Each cell (i, j) is what the full run computes for pixel (2i, 2j).
    auto full = std::make_shared<PostProcess>(nullptr, 1);
    full->prepare(source);
    full->set_silent_mode(true);
    runToEnd(full);
    const std::vector<uint8_t> expected = fullRunOfSource(7, 5);
    EXPECT_EQ(currentImageBytes(), expected);
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(0, std::memcmp(&grid[(size_t(j) * 4 + i) * 4], &expected[(size_t(2 * j) * 7 + 2 * i) * 4], 4))
                << i << "," << j;
}

TEST_F(EngineTest, CancelledPreviewClearsThePreviewRequest)
{
    Recorder recorder;
    auto effect = std::make_shared<CancellingEffect>(0);
    effect->prepare(makeImage(30, 20));
    effect->set_preview_mode(true);
    effect->set_silent_mode(true);
    runToEnd(effect);
    EXPECT_FALSE(effect->isPreviewMode());
    EXPECT_EQ(recorder.count(kPostProcessProcessCancelledNotification), 1u);
    EXPECT_EQ(recorder.count(kPostProcessEndProcessNotification), 0u);
    EXPECT_EQ(effect->ended, 1);
}

TEST_F(EngineTest, CancelMidLoopKeepsTheImageAndReportsCancellationOnce)
{
    const gfx::ImageRef source = makeImage(50, 40);
    ASSERT_TRUE(PostProcess::global_pre_init(source));
    const std::vector<uint8_t> before = currentImageBytes();
    Recorder recorder;
    auto effect = std::make_shared<CancellingEffect>(20);
    effect->prepare(source);
    runToEnd(effect);

    EXPECT_EQ(currentImageBytes(), before);
    EXPECT_EQ(g_width, 50);
    EXPECT_EQ(effect->prepared, 1);
    EXPECT_EQ(effect->ended, 1);
    EXPECT_EQ(effect->afterPasses, 20);  // columns 0..19; the cancelled one gets none
    EXPECT_EQ(recorder.count(kPostProcessProcessCancelledNotification), 1u);
    EXPECT_EQ(recorder.count(kPostProcessEndProcessNotification), 0u);
    for (const Seen& s : recorder.seen())
        if (s.name == kPostProcessProcessCancelledNotification) {
            EXPECT_FALSE(s.onMainThread);
            EXPECT_EQ(s.object, nullptr);
        }
    // The percent never reached 100: the new image was never put in place.
    for (const std::string& t : recorder.progressTexts())
        EXPECT_NE(t, "100.000000");
}

TEST_F(EngineTest, CancelStormLeavesAConsistentEngine)
{
    const gfx::ImageRef source = makeImage(64, 48);
    const std::vector<uint8_t> original = source->bitmap()->pixels(gfx::AlphaInfo::PremultipliedFirst);
    std::vector<uint8_t> grey(original.size());
    for (size_t i = 0; i < grey.size(); i += 4) {
        grey[i] = 255;
        grey[i + 1] = grey[i + 2] = grey[i + 3] = 127;
    }
    Recorder recorder;
    auto effect = std::make_shared<ConstantEffect>(RGBTriple{0.5f, 0.5f, 0.5f});
    for (int i = 0; i < 1000; ++i) {
        effect->prepare(source);
        effect->set_preview_mode(i % 4 == 1);
        auto thread = PostProcess::startProcessThread(effect);
        PostProcess::cancelProcessThread(thread);
        // After the wait nothing runs, so the buffers may go at once.
        if (i % 3 == 0)
            PostProcess::global_clean();
        if (gp_data) {
            const std::vector<uint8_t> now = currentImageBytes();
            ASSERT_TRUE(now == original || now == grey) << "iteration " << i;
        }
    }
    Recorder::drainMainLoop();
    EXPECT_EQ(recorder.count(kPostProcessEndProcessNotification) +
                  recorder.count(kPostProcessProcessCancelledNotification),
              1000u);
}

// A decoder can write the photo straight into the engine's buffer; a failed
// fill leaves the engine without an image.
TEST_F(EngineTest, CurrentImageCanBeFilledInPlace)
{
    const auto expected = makeImage(9, 4)->bitmap()->pixels(gfx::AlphaInfo::PremultipliedFirst);
    size_t rowSeen = 0;
    ASSERT_TRUE(PostProcess::global_pre_init(9, 4, [&](uint8_t* pixels, size_t bytesPerRow) {
        rowSeen = bytesPerRow;
        for (int y = 0; y < 4; ++y)
            std::copy_n(expected.data() + y * 36, 36, pixels + y * bytesPerRow);
        return true;
    }));
    EXPECT_EQ(rowSeen, 36u);
    EXPECT_EQ(currentImageBytes(), expected);
    EXPECT_EQ(g_preview_w, 9);
    // Already initialised: nothing is filled again.
    EXPECT_FALSE(PostProcess::global_pre_init(9, 4, [](uint8_t*, size_t) { return true; }));
    EXPECT_EQ(currentImageBytes(), expected);

    PostProcess::global_clean();
    EXPECT_FALSE(PostProcess::global_pre_init(9, 4, [](uint8_t*, size_t) { return false; }));
    EXPECT_FALSE(PostProcess::global_pre_init(0, 4, [](uint8_t*, size_t) { return true; }));
    EXPECT_FALSE(g_global_pre_inited);
    EXPECT_EQ(gp_data, nullptr);
}

// The current image can leave the engine without a copy: the image keeps the
// bytes, the engine is empty, and the buffer is kept for the next run once
// the image is gone.
TEST_F(EngineTest, CurrentImageIsHandedOutWithoutACopy)
{
    EXPECT_EQ(PostProcess::takeCurrentImage(), nullptr);
    PostProcessBufferPool::shared().clear();
    ASSERT_TRUE(PostProcess::global_pre_init(makeImage(9, 4)));
    const uint8_t* const buffer = gp_data;
    const std::vector<uint8_t> bytes = currentImageBytes();
    gfx::ImageRef taken = PostProcess::takeCurrentImage();
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->bitmap()->data(), buffer);
    EXPECT_EQ(taken->bitmap()->pixels(gfx::AlphaInfo::PremultipliedFirst), bytes);
    EXPECT_FALSE(g_global_pre_inited);
    EXPECT_EQ(gp_data, nullptr);
    EXPECT_EQ(PostProcessBufferPool::shared().keptBuffers(), 0u);
    taken.reset();
    EXPECT_EQ(PostProcessBufferPool::shared().keptBuffers(), 1u);
    ASSERT_TRUE(PostProcess::global_pre_init(makeImage(9, 4)));
    EXPECT_EQ(gp_data, buffer);
}

TEST_F(EngineTest, FullRunsStackUntilTheEngineIsCleaned)
{
    const gfx::ImageRef source = makeImage(11, 7);
    auto effect = std::make_shared<PostProcess>(nullptr, 0);
    effect->set_silent_mode(true);
    effect->prepare(source);
    runToEnd(effect);
    const std::vector<uint8_t> once = fullRunOfSource(11, 7);
    EXPECT_EQ(currentImageBytes(), once);

    effect->prepare(source);  // ignored: the engine reads its current image
    runToEnd(effect);
    std::vector<uint8_t> twice = once;
    for (size_t i = 0; i < twice.size(); ++i)
        if (i % 4)
            twice[i] = doubled(once[i]);
    EXPECT_EQ(currentImageBytes(), twice);

    PostProcess::global_clean();
    effect->prepare(source);
    runToEnd(effect);
    EXPECT_EQ(currentImageBytes(), once);
}

TEST_F(EngineTest, RunWithoutASourceEndsAsAnExplicitFailure)
{
    Recorder recorder;
    auto effect = std::make_shared<CancellingEffect>(-1);
    effect->prepare(nullptr);
    effect->set_preview_mode(true);
    runToEnd(effect);
    const auto seen = recorder.seen();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].name, kPostProcessEndProcessNotification);
    EXPECT_TRUE(seen[0].failed);
    EXPECT_EQ(effect->prepared, 0);
    EXPECT_EQ(effect->ended, 0);
    EXPECT_FALSE(effect->isPreviewMode());
    EXPECT_FALSE(g_global_pre_inited);
    EXPECT_EQ(gp_data, nullptr);
}

TEST_F(EngineTest, RunCancelledBeforeItStartsReportsCancellationEvenWithoutAnImage)
{
    for (bool withSource : {false, true}) {
        PostProcess::global_clean();
        Recorder recorder;
        auto effect = std::make_shared<PostProcess>(nullptr, 0);
        effect->prepare(withSource ? makeImage(5, 5) : nullptr);
        auto thread = fnd::Thread::create([effect] { effect->process(); });
        thread->cancel();
        thread->start();
        thread->join();
        Recorder::drainMainLoop();
        EXPECT_EQ(recorder.count(kPostProcessProcessCancelledNotification), 1u) << withSource;
        EXPECT_EQ(recorder.count(kPostProcessEndProcessNotification), 0u) << withSource;
        if (withSource) {  // the engine read the source, and kept it as it was
            EXPECT_EQ(currentImageBytes(), makeImage(5, 5)->bitmap()->pixels(gfx::AlphaInfo::PremultipliedFirst));
        }
    }
}

TEST_F(EngineTest, PreviewAfterThePreviewBecameCurrentFailsCleanly)
{
    gPreviewWidth = 3;
    gPreviewHeight = 2;
    ASSERT_TRUE(PostProcess::global_pre_init(makeImage(7, 5)));
    const std::vector<uint8_t> grid(gp_preview_buf, gp_preview_buf + 4 * 3 * 4);
    ASSERT_TRUE(PostProcess::updateContextForPreviewData());
    EXPECT_EQ(gp_preview_buf, nullptr);
    EXPECT_EQ(g_width, 4);
    EXPECT_EQ(g_height, 3);
    EXPECT_EQ(g_bypr, 16);
    EXPECT_EQ(currentImageBytes(), grid);
    EXPECT_FALSE(PostProcess::updateContextForPreviewData());
    // Asking for the preview now gives the current image.
    ASSERT_TRUE(PostProcess::resultImageFromCurrentDataIsPreview(true));
    EXPECT_EQ(PostProcess::resultImageFromCurrentDataIsPreview(true)->pixelWidth(), 4);

    Recorder recorder;
    auto effect = std::make_shared<PostProcess>(nullptr, 0);
    effect->set_preview_mode(true);
    runToEnd(effect);
    ASSERT_EQ(recorder.count(kPostProcessEndProcessNotification), 1u);
    EXPECT_TRUE(recorder.seen().back().failed);
    EXPECT_EQ(currentImageBytes(), grid);

    // A full run over the preview-sized image works as usual.
    auto full = std::make_shared<ConstantEffect>(RGBTriple{1, 1, 1});
    full->set_silent_mode(true);
    runToEnd(full);
    EXPECT_EQ(g_width, 4);
    EXPECT_EQ(gp_data[1], 255);
}

TEST_F(EngineTest, ReplacingTheCurrentImageIsAllOrNothing)
{
    EXPECT_FALSE(PostProcess::updateContextForData(std::make_unique<uint8_t[]>(16)));  // no engine yet
    EXPECT_EQ(gp_data, nullptr);
    ASSERT_TRUE(PostProcess::global_pre_init(makeImage(2, 2)));
    const std::vector<uint8_t> before = currentImageBytes();
    EXPECT_FALSE(PostProcess::updateContextForData(nullptr));
    EXPECT_EQ(currentImageBytes(), before);

    auto replacement = std::make_unique<uint8_t[]>(16);
    for (int i = 0; i < 16; ++i)
        replacement[i] = uint8_t(200 + i);
    ASSERT_TRUE(PostProcess::updateContextForData(std::move(replacement)));
    EXPECT_EQ(g_width, 2);
    EXPECT_EQ(gp_data[15], 215);
    const gfx::ImageRef image = PostProcess::resultImageFromCurrentDataIsPreview(false);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->bitmap()->alphaInfo(), gfx::AlphaInfo::PremultipliedFirst);
    EXPECT_EQ(image->bitmap()->data()[15], 215);
    PostProcess::global_clean();
    EXPECT_FALSE(PostProcess::resultImageFromCurrentDataIsPreview(false));
    EXPECT_FALSE(PostProcess::resultImageFromCurrentDataIsPreview(true));
}

TEST_F(EngineTest, CustomProcessFunctionHandsBackItsImageOrAnExplicitNoResult)
{
    ASSERT_TRUE(PostProcess::global_pre_init(makeImage(9, 6)));
    const std::vector<uint8_t> before = currentImageBytes();
    for (bool makesImage : {true, false}) {
        Recorder recorder;
        auto effect = std::make_shared<CustomEffect>(makesImage);
        effect->set_preview_mode(true);
        runToEnd(effect);
        EXPECT_EQ(effect->sourceWidth, 9);     // no source prepared: the current image
        EXPECT_TRUE(effect->isPreviewMode());  // this path neither reads nor clears it
        const auto seen = recorder.seen();
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].name, kPostProcessEndProcessNotification);
        EXPECT_TRUE(seen[0].onMainThread);
        EXPECT_EQ(seen[0].hasResultImage, makesImage);
        EXPECT_EQ(seen[0].failed, !makesImage);
        if (makesImage) {
            ASSERT_TRUE(seen[0].resultImage);
            EXPECT_EQ(seen[0].resultImage->pixelWidth(), 3);
        }
        EXPECT_EQ(currentImageBytes(), before);
    }
}

TEST_F(EngineTest, MemoryShortInsideARunEndsItAsFailedAndKeepsTheImage)
{
    using Where = HungryEffect::Where;
    struct Case {
        const char* what;
        Where where;
        bool preview;
        int acquiresBeforeFailure;  // -1: the pool works, the effect runs short elsewhere
        int ended;                  // process_ended calls
    } cases[] = {
        {"the engine's new image", Where::WorkingBuffer, false, 0, 0},
        {"the effect's working buffer", Where::WorkingBuffer, false, 1, 0},
        {"the effect's working buffer in a preview", Where::WorkingBuffer, true, 0, 0},
        {"a band on a worker", Where::Band, false, -1, 1},
        {"a band in a preview", Where::Band, true, -1, 1},
        {"the effect's own process function", Where::CustomFunction, false, -1, 0},
    };
    const DefaultRunsOnExit restore;
    PostProcessWorkers::shared().setThreadCount(4);
    for (const Case& c : cases) {
        PostProcess::global_clean();
        PostProcessBufferPool::shared().clear();
        ASSERT_TRUE(PostProcess::global_pre_init(makeImage(300, 40))) << c.what;
        const std::vector<uint8_t> before = currentImageBytes();
        Recorder recorder;
        auto effect = std::make_shared<HungryEffect>(c.where);
        effect->set_preview_mode(c.preview);
        PostProcessBufferPool::shared().failAcquireAfter(c.acquiresBeforeFailure);
        runToEnd(effect);
        PostProcessBufferPool::shared().failAcquireAfter(-1);

        const auto seen = recorder.seen();
        ASSERT_FALSE(seen.empty()) << c.what;
        EXPECT_EQ(seen.back().name, kPostProcessEndProcessNotification) << c.what;
        EXPECT_TRUE(seen.back().failed) << c.what;
        EXPECT_FALSE(seen.back().hasResultImage) << c.what;
        EXPECT_EQ(recorder.count(kPostProcessEndProcessNotification), 1u) << c.what;
        EXPECT_EQ(currentImageBytes(), before) << c.what;
        EXPECT_EQ(effect->ended, c.ended) << c.what;
    }

    // With memory back, the same run completes.
    PostProcess::global_clean();
    ASSERT_TRUE(PostProcess::global_pre_init(makeImage(300, 40)));
    Recorder recorder;
    runToEnd(std::make_shared<HungryEffect>(Where::WorkingBuffer));
    ASSERT_EQ(recorder.count(kPostProcessEndProcessNotification), 1u);
    EXPECT_FALSE(recorder.seen().back().failed);
    EXPECT_EQ(currentImageBytes(), fullRunOfSource(300, 40));
}

TEST_F(EngineTest, EffectCentreInPixelsTakesWholeParts)
{
    ASSERT_TRUE(PostProcess::global_pre_init(makeImage(7, 5)));
    PostProcess effect(nullptr, 4);
    EXPECT_EQ(effect.get_index(), 4);
    EXPECT_EQ(effect.effectCenter(), (gfx::Point{0.5f, 0.5f}));
    EXPECT_EQ(effect.newEffectCenter(), (gfx::Point{3, 2}));
    effect.setEffectCenter({0.99f, 0.0f});
    EXPECT_EQ(effect.newEffectCenter(), (gfx::Point{6, 0}));
}
