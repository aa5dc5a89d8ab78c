// The engine's multi-threaded runs: the worker pool, an independent effect's
// banded run against the column loop, cancels arriving while several
// threads are inside a run, and the buffers the runs hand back and forth.

#include "EngineTestUtil.h"

#include "PostProcess/Additional/Texture.h"
#include "PostProcess/PostProcessBufferPool.h"
#include "PostProcess/PostProcessPixel.h"
#include "PostProcess/PostProcessWorkers.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <set>
#include <thread>

using namespace engine_test;

namespace {

// A position-dependent result that any misplaced or skipped pixel changes.
class GradientEffect : public PostProcess {
public:
    GradientEffect() : PostProcess(nullptr, 0) {}
    std::string get_name() const override { return "Gradient"; }
    bool pixels_are_independent() const override { return true; }
    RGBTriple process_pixel(int x, int y, int) override
    {
        const RGBTriple s = PostProcessReadPixel(x, y);
        return {s.r * 0.5f + float(x % 7) * 0.07f, s.g + float(y % 5) * 0.1f, s.b * float((x ^ y) & 3) * 0.4f};
    }
};

// A gradient with grain: two draws of the C library's sequence per pixel,
// taken apart from the pixel so that the engine can draw them ahead.
class GrainyGradientEffect : public GradientEffect {
public:
    bool pixels_are_independent() const override { return false; }
    int random_values_per_pixel() const override { return 2; }
    void draw_pixel_values(int32_t* values) override
    {
        values[0] = static_cast<int32_t>(draw_random() % 100);
        values[1] = static_cast<int32_t>(draw_random() % 3);
    }
    RGBTriple process_pixel_from_values(int x, int y, const int32_t* values) override
    {
        const RGBTriple g = GradientEffect::process_pixel(x, y, 0);
        const float grain = float(values[0]) * 0.004f * float(values[1]);
        return {g.r + grain, g.g - grain, g.b};
    }
    RGBTriple process_pixel(int x, int y, int) override
    {
        int32_t values[2];
        draw_pixel_values(values);
        return process_pixel_from_values(x, y, values);
    }
};

// The same grain from the draws themselves: every pixel takes two, so the
// engine draws the columns of each band from a copy skipped ahead.
class PlainGrainGradientEffect : public GrainyGradientEffect {
public:
    bool pixel_values_are_draws() const override { return true; }
    void draw_pixel_values(int32_t* values) override { PostProcess::draw_pixel_values(values); }
    RGBTriple process_pixel_from_values(int x, int y, const int32_t* values) override
    {
        const int32_t kept[2] = {values[0] % 100, values[1] % 3};
        return GrainyGradientEffect::process_pixel_from_values(x, y, kept);
    }
};

class ParallelRunTest : public EngineTest {
protected:
    void TearDown() override
    {
        PostProcess::setSerialReferenceRuns(false);
        PostProcessWorkers::shared().setThreadCount(0);
        EngineTest::TearDown();
    }

    struct Outcome {
        std::vector<uint8_t> current;
        std::vector<uint8_t> preview;
        std::vector<std::string> progress;
    };

    // Drawn runs of Effect against the column loop, on several sizes, and a
    // cancel storm.
    template <typename Effect>
    static void expectDrawnRunsMatchTheColumnLoop();

    template <typename Effect = GradientEffect>
    static Outcome runGradient(const gfx::ImageRef& source, bool preview, bool serial, int threads = 4)
    {
        PostProcess::global_clean();
        PostProcess::setSerialReferenceRuns(serial);
        PostProcessWorkers::shared().setThreadCount(serial ? 1 : threads);
        Recorder recorder;
        auto effect = std::make_shared<Effect>();
        effect->prepare(source);
        effect->set_preview_mode(preview);
        runToEnd(effect);
        Outcome out;
        out.current = currentImageBytes();
        if (gp_preview_buf)
            out.preview.assign(gp_preview_buf, gp_preview_buf + PostProcessBufferSize(g_preview_w, g_preview_h));
        out.progress = recorder.progressTexts();
        return out;
    }
};

TEST(PostProcessWorkersTest, EveryBandRunsOnceAcrossSeveralThreads)
{
    PostProcessWorkers& workers = PostProcessWorkers::shared();
    workers.setThreadCount(4);
    for (const int bands : {1, 3, 4, 97}) {
        std::vector<std::atomic<int>> runs(static_cast<size_t>(bands));
        std::mutex mutex;
        std::condition_variable joined;
        std::set<std::thread::id> threads;
        workers.run(bands, [&](int band) {
            runs[size_t(band)].fetch_add(1);
            std::unique_lock lock(mutex);
            threads.insert(std::this_thread::get_id());
            joined.notify_all();
            // Band 0 waits for a second thread to take a band, so a pool
            // that never hands work to its helpers shows however slowly the
            // machine wakes them (the wait is bounded for a broken pool).
            if (band == 0 && bands >= 4)
                joined.wait_for(lock, std::chrono::seconds(10), [&] { return threads.size() > 1; });
        });
        for (int band = 0; band < bands; ++band)
            EXPECT_EQ(runs[size_t(band)].load(), 1) << "band " << band << " of " << bands;
        if (bands >= 4) {
            EXPECT_GT(threads.size(), 1u) << bands << " bands ran on one thread";
        }
    }
    workers.setThreadCount(0);
}

// Two effects running at once: the second job does not wait for the first,
// and both complete every band.
TEST(PostProcessWorkersTest, ConcurrentJobsBothComplete)
{
    PostProcessWorkers& workers = PostProcessWorkers::shared();
    workers.setThreadCount(3);
    std::atomic<int> total{0};
    auto job = [&] {
        for (int i = 0; i < 50; ++i)
            workers.run(16, [&](int) { total.fetch_add(1); });
    };
    std::thread a(job), b(job);
    a.join();
    b.join();
    EXPECT_EQ(total.load(), 2 * 50 * 16);
    workers.setThreadCount(0);
}

TEST_F(ParallelRunTest, BandedRunEqualsTheColumnLoopWithTheSameProgress)
{
    // Widths around the narrowest band, a single column and row, ones whose
    // bands are wider (up to the widest, with a part band at the end), and
    // one large enough to post progress at many columns.
    for (const auto& [w, h] : std::vector<std::pair<int, int>>{
             {1, 1}, {1, 40}, {40, 1}, {31, 7}, {33, 250}, {1500, 9}, {4201, 2}, {301, 205}}) {
        const gfx::ImageRef source = makeImage(w, h);
        for (const bool preview : {false, true}) {
            SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h) + (preview ? " preview" : " full"));
            gPreviewWidth = 64;
            gPreviewHeight = 48;
            const Outcome serial = runGradient(source, preview, true);
            const Outcome banded = runGradient(source, preview, false);
            EXPECT_TRUE(serial.current == banded.current);
            EXPECT_TRUE(serial.preview == banded.preview);
            EXPECT_EQ(serial.progress, banded.progress);
            if (!preview && w * w + h > 100 * 100) {
                EXPECT_GT(serial.progress.size(), 10u);
            }
        }
    }
}

// Pixels that draw random numbers: drawn ahead and computed row by row on one
// thread or on four, they get the draws of the column loop, and the generator
// goes on from the same place; cancels leave the image as it was or complete
// it.
template <typename Effect>
void ParallelRunTest::expectDrawnRunsMatchTheColumnLoop()
{
    for (const auto& [w, h] :
         std::vector<std::pair<int, int>>{{1, 1}, {40, 1}, {1, 40}, {65, 30}, {300, 7}, {700, 40}}) {
        const gfx::ImageRef source = makeImage(w, h);
        for (const bool preview : {false, true}) {
            SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h) + (preview ? " preview" : " full"));
            gPreviewWidth = 64;
            gPreviewHeight = 48;
            srandom(5);
            const Outcome serial = runGradient<Effect>(source, preview, true);
            const long next = random();
            // Drawn runs compute row by row also on one thread.
            for (const int threads : {1, 4}) {
                SCOPED_TRACE(std::to_string(threads) + " threads");
                srandom(5);
                const Outcome drawn = runGradient<Effect>(source, preview, false, threads);
                EXPECT_TRUE(serial.current == drawn.current);
                EXPECT_TRUE(serial.preview == drawn.preview);
                EXPECT_EQ(serial.progress, drawn.progress);
                EXPECT_EQ(random(), next);
            }
        }
    }

    const gfx::ImageRef source = makeImage(257, 193);
    const std::vector<uint8_t> original = source->bitmap()->pixels(gfx::AlphaInfo::PremultipliedFirst);
    srandom(9);
    const Outcome expected = runGradient<Effect>(source, false, false);
    auto effect = std::make_shared<Effect>();
    for (int i = 0; i < 60; ++i) {
        PostProcess::global_clean();
        effect->prepare(source);
        srandom(9);
        auto thread = PostProcess::startProcessThread(effect);
        std::this_thread::sleep_for(std::chrono::microseconds(i % 13 * 40));
        PostProcess::cancelProcessThread(thread);
        const std::vector<uint8_t> now = currentImageBytes();
        ASSERT_TRUE(now == original || now == expected.current) << "iteration " << i;
    }
    Recorder::drainMainLoop();
}

TEST_F(ParallelRunTest, DrawnColumnsMatchTheColumnLoopFromTheSameSeed)
{
    expectDrawnRunsMatchTheColumnLoop<GrainyGradientEffect>();
}

// Bands far into the sequence skip ahead rather than draw (700 x 40).
TEST_F(ParallelRunTest, DrawnBandsMatchTheColumnLoopFromTheSameSeed)
{
    expectDrawnRunsMatchTheColumnLoop<PlainGrainGradientEffect>();
}

// Cancels land at any moment of a banded run on four threads: the run ends
// as cancelled with the image untouched, or completes with the right image.
TEST_F(ParallelRunTest, CancelStormOnFourThreads)
{
    PostProcessWorkers::shared().setThreadCount(4);
    const gfx::ImageRef source = makeImage(257, 193);
    const Outcome expected = runGradient(source, false, false);
    const std::vector<uint8_t> original = source->bitmap()->pixels(gfx::AlphaInfo::PremultipliedFirst);
    PostProcessWorkers::shared().setThreadCount(4);
    Recorder recorder;
    auto effect = std::make_shared<GradientEffect>();
    for (int i = 0; i < 300; ++i) {
        PostProcess::global_clean();
        effect->prepare(source);
        effect->set_preview_mode(i % 5 == 1);
        auto thread = PostProcess::startProcessThread(effect);
        std::this_thread::sleep_for(std::chrono::microseconds(i % 17 * 20));
        PostProcess::cancelProcessThread(thread);
        const std::vector<uint8_t> now = currentImageBytes();
        ASSERT_TRUE(now == original || now == expected.current) << "iteration " << i;
    }
    Recorder::drainMainLoop();
    EXPECT_EQ(recorder.count(kPostProcessEndProcessNotification) +
                  recorder.count(kPostProcessProcessCancelledNotification),
              300u);
}

TEST(PostProcessBufferPoolTest, HandsBackKeptBuffersBySizeAndKeepsAFew)
{
    PostProcessBufferPool pool;
    std::unique_ptr<uint8_t[]> a = pool.acquire(4096);
    std::unique_ptr<uint8_t[]> b = pool.acquire(8192);
    ASSERT_TRUE(a && b);
    uint8_t* const aAddress = a.get();
    uint8_t* const bAddress = b.get();
    pool.recycle(std::move(a), 4096);
    pool.recycle(std::move(b), 8192);
    EXPECT_EQ(pool.keptBytes(), 4096u + 8192u);
    EXPECT_EQ(pool.acquire(8192).get(), bAddress);  // matched by size, not by age
    EXPECT_EQ(pool.acquire(4096).get(), aAddress);
    EXPECT_EQ(pool.keptBuffers(), 0u);

    for (int i = 0; i < 5; ++i)
        pool.recycle(pool.acquire(100 + size_t(i)), 100 + size_t(i));
    EXPECT_EQ(pool.keptBuffers(), PostProcessBufferPool::kCapacity);
    EXPECT_EQ(pool.keptBytes(), 102u + 103u + 104u);  // the newest stay
    pool.clear();
    EXPECT_EQ(pool.keptBuffers(), 0u);
    EXPECT_EQ(pool.acquire(0), nullptr);

    // The shared pool lets its buffers go when memory runs short.
    PostProcessBufferPool& shared = PostProcessBufferPool::shared();
    shared.recycle(shared.acquire(4096), 4096);
    ASSERT_GT(shared.keptBuffers(), 0u);
    fnd::NotificationCenter::defaultCenter().post(std::string(fnd::kMemoryWarningNotification));
    EXPECT_EQ(shared.keptBuffers(), 0u);
}

// Full runs of one size take turns between two buffers: the image a run
// retires is the next run's new buffer, so steady runs allocate nothing.
TEST_F(ParallelRunTest, FullRunsReuseTheRetiredImage)
{
    PostProcessBufferPool::shared().clear();
    const gfx::ImageRef source = makeImage(120, 90);
    ASSERT_TRUE(PostProcess::global_pre_init(source));
    std::vector<const uint8_t*> buffers;
    auto effect = std::make_shared<GradientEffect>();
    for (int i = 0; i < 4; ++i) {
        buffers.push_back(gp_data);
        effect->prepare(source);
        runToEnd(effect);
    }
    buffers.push_back(gp_data);
    EXPECT_NE(buffers[0], buffers[1]);
    EXPECT_EQ(buffers[0], buffers[2]);
    EXPECT_EQ(buffers[1], buffers[3]);
    EXPECT_EQ(buffers[0], buffers[4]);
    EXPECT_LE(PostProcessBufferPool::shared().keptBuffers(), 1u);
}

// An effect's working texture as large as the photo comes from the pool and
// goes back to it; smaller textures stay out of it.
TEST_F(ParallelRunTest, FullSizeTexturesShareThePool)
{
    PostProcessBufferPool::shared().clear();
    ASSERT_TRUE(PostProcess::global_pre_init(makeImage(120, 90)));
    TextureRef blurred = tex_create_empty(120, 90, 4);
    ASSERT_TRUE(blurred);
    const uint8_t* const address = blurred->data.get();
    tex_free(blurred);
    EXPECT_EQ(blurred, nullptr);
    EXPECT_EQ(PostProcessBufferPool::shared().keptBuffers(), 1u);
    TextureRef again = tex_create_empty(120, 90, 4);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->data.get(), address);

    TextureRef small = tex_create_empty(60, 45, 4);
    ASSERT_TRUE(small);
    tex_free(small);
    EXPECT_EQ(PostProcessBufferPool::shared().keptBuffers(), 0u);
    tex_free(again);
}

}  // namespace
