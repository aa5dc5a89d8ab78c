#include "PostProcess/PostProcess.h"

#include "PostProcess/PostProcessBufferPool.h"
#include "PostProcess/PostProcessPixel.h"
#include "PostProcess/PostProcessWorkers.h"

#include "foundation/Log.h"
#include "foundation/Thread.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

// One run of an effect: the per-pixel run and its four strategies over the
// pixels (the reference column loop, bands of independent pixels, drawn
// columns, drawn bands), and the run of an effect with its own process
// function.

namespace {

std::atomic<bool> s_serial_reference{false};

// Points an effect's draw_random at a run's sequence while it lives.
class DrawsFrom {
public:
    DrawsFrom(RandomSequence*& slot, RandomSequence& sequence) : m_slot(slot), m_previous(slot) { m_slot = &sequence; }
    ~DrawsFrom() { m_slot = m_previous; }
    DrawsFrom(const DrawsFrom&) = delete;
    DrawsFrom& operator=(const DrawsFrom&) = delete;

private:
    RandomSequence*& m_slot;
    RandomSequence* m_previous;
};

// Columns per band of a parallel run. Each row of a band starts in new
// cache lines and a new page of every buffer the effect reads and writes,
// so wide bands pay those misses less often (128 columns is half a kilobyte
// of each row); but the threads of a virtual machine run at uneven speeds,
// and only many bands per thread let the fast ones take up the slack (on 8
// threads, 3 bands each cost heavy looks a third more than 8 bands each).
// Bands of 32 to 128 columns, about eight per thread.
constexpr int kMinBandColumns = 32;
constexpr int kMaxBandColumns = 128;

// Progress goes out in column order: a band's columns are reported once it
// and every band before it are done, so the sequence is exactly that of the
// column loop.
class BandProgress {
public:
    // report(band) posts the progress of one band's columns.
    BandProgress(int bands, std::function<void(int band)> report)
        : m_done(size_t(bands), false), m_report(std::move(report))
    {
    }

    void finished(int band)
    {
        std::lock_guard lock(m_mutex);
        m_done[size_t(band)] = true;
        for (; m_watermark < int(m_done.size()) && m_done[size_t(m_watermark)]; ++m_watermark)
            m_report(m_watermark);
    }

    // The bands below it, and only those, are all done.
    int watermark() const
    {
        std::lock_guard lock(m_mutex);
        return m_watermark;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<bool> m_done;
    int m_watermark = 0;
    std::function<void(int band)> m_report;
};

int bandColumns(int cells, int threads)
{
    return std::clamp(cells / std::max(1, 8 * threads), kMinBandColumns, kMaxBandColumns);
}

}  // namespace

void PostProcess::processPixels()
{
    const std::shared_ptr<fnd::Thread> thread = fnd::Thread::current();
    // The lock is held from before the engine is initialised, so that nobody
    // waiting on it can clean the engine's buffers under a run that is
    // about to use them.
    std::lock_guard guard(*m_pp_lock);
    pre_init();
    const bool preview = m_preview_mode;
    m_precent = 0;
    m_prev_precent = -1;

    // A run needs a current image (and, for a preview, the preview grid);
    // when the source could not be made into one there is nothing to run on.
    std::string_view failure;
    if (!gp_data || m_width <= 0 || m_height <= 0 || step_x <= 0 || step_y <= 0)
        failure = "no current image";
    else if (preview && (!p_preview_buf || preview_w <= 0 || preview_h <= 0))
        failure = "no preview buffer";
    std::unique_ptr<uint8_t[]> newImage;
    if (failure.empty() && !preview) {
        newImage = PostProcessBufferPool::shared().acquire(PostProcessBufferSize(m_width, m_height));
        if (!newImage)
            failure = "out of memory";
    }
    if (!failure.empty()) {
        m_preview_mode = false;
        if (thread->isCancelled())
            postProcessCancelled();
        else
            postEndProcess(nullptr, failure);
        post_clean();
        return;
    }

    // Memory running short inside the run (the effect's working buffers,
    // the pool, a worker's band) ends it as failed: nothing it made is
    // installed, and the effect still gets its process_ended.
    bool endOwed = false;
    try {
        prepare_for_process();
        endOwed = true;
        call_progress_callback();
        before_pass(0);
        runPixelLoop(*thread, newImage.get());
        endOwed = false;
        process_ended();
    } catch (const std::bad_alloc&) {
        fnd::log("PostProcess: out of memory in a run of " + get_name());
        failure = "out of memory";
        if (endOwed)
            process_ended();
    }

    bool installed = false;
    if (failure.empty() && !thread->isCancelled() && !preview) {
        installed = updateContextForData(std::move(newImage));
        if (installed) {
            m_precent = 100;
            call_progress_callback();
        } else {
            failure = "the new image could not be installed";
        }
    }
    m_preview_mode = false;
    m_precent = 0;

    // Unless the new image is in place, the current image is as it was.
    if (!installed)
        PostProcessBufferPool::shared().recycle(std::move(newImage), PostProcessBufferSize(m_width, m_height));
    if (thread->isCancelled() && !installed) {
        postProcessCancelled();
    } else {
        postEndProcess(nullptr, failure);
    }
    post_clean();
}

void PostProcess::advanceProgress(int x, int y)
{
    // The percent tracks the fraction of columns done: width² + height, not width x height.
    const float denominator = float(int64_t(m_width) * m_width + m_height);
    m_precent = int(float(int64_t(x) * m_width + y) / denominator * 100.0f);
    if (m_precent > m_prev_precent) {
        m_prev_precent = m_precent;
        call_progress_callback();
    }
}

void PostProcess::postProgressForColumns(int x0, int x1)
{
    for (int x = x0; x < x1; x += step_x)
        if (x % 10 == 0)
            for (int y = 0; y < m_height; y += step_y)
                if (y % 100 == 0)
                    advanceProgress(x, y);
}

bool PostProcess::runPixelLoop(fnd::Thread& thread, uint8_t* fullBuffer)
{
    if (!s_serial_reference.load(std::memory_order_relaxed)) {
        if (pixels_are_independent())
            return runPixelBands(thread, fullBuffer);
        // Drawn ahead, the pixels are computed row by row, which pays also
        // on one thread.
        if (random_values_per_pixel() > 0 && random_values_per_pixel() <= kMaxPixelValues)
            return runDrawnColumns(thread, fullBuffer);
    }
    // The effects that go column by column are those that draw random
    // numbers; they draw from a copy of the generator for the loop's length.
    RandomSequence sequence;
    return runColumns(thread, fullBuffer, sequence);
}

bool PostProcess::runColumns(fnd::Thread& thread, uint8_t* fullBuffer, RandomSequence& sequence)
{
    const int w = m_width;
    const int h = m_height;
    const int sx = step_x;
    const int sy = step_y;
    const DrawsFrom draws(m_random, sequence);
    for (int x = 0; x < w; x += sx) {
        if (fullBuffer) {
            uint8_t* column = fullBuffer + size_t(x) * 4u;
            for (int y = 0; y < h; y += sy) {
                const RGBTriple c = process_pixel(x, y, 0);
                if (y % 100 == 0 && x % 10 == 0)
                    advanceProgress(x, y);
                PostProcessStorePixel(column + size_t(y) * size_t(w) * 4u, c);
            }
        } else {
            uint8_t* column = p_preview_buf + size_t(x / sx) * 4u;
            const size_t row = size_t(preview_w) * 4u;
            for (int y = 0; y < h; y += sy)
                PostProcessStorePixel(column + size_t(y / sy) * row, process_pixel(x, y, 0));
        }
        if (thread.isCancelled())
            return false;
        after_pass(0);
    }
    return true;
}

PostProcess::OutputCells PostProcess::outputCells(uint8_t* fullBuffer) const
{
    return {(m_width + step_x - 1) / step_x, (m_height + step_y - 1) / step_y, fullBuffer ? fullBuffer : p_preview_buf,
            size_t(fullBuffer ? m_width : preview_w) * 4u};
}

bool PostProcess::runPixelBands(fnd::Thread& thread, uint8_t* fullBuffer)
{
    const int sx = step_x;
    const int sy = step_y;
    const OutputCells cells = outputCells(fullBuffer);
    const int cellsX = cells.x, cellsY = cells.y;
    const int columns = bandColumns(cellsX, PostProcessWorkers::shared().threadCount());
    const int bands = (cellsX + columns - 1) / columns;

    BandProgress progress(bands, [&](int band) {
        const int x0 = band * columns * sx;
        postProgressForColumns(x0, std::min(m_width, x0 + columns * sx));
    });

    const std::array<uint8_t, 256>* storedBytes = stored_channel_bytes();
    PostProcessWorkers::shared().run(bands, [&](int band) {
        const int first = band * columns;
        const int count = std::min(columns, cellsX - first);
        RGBTriple span[kMaxBandColumns];
        for (int cy = 0; cy < cellsY; ++cy) {
            if (thread.isCancelled())
                return;
            uint8_t* p = cells.at(first, cy);
            if (storedBytes && PostProcessStoreBytesAlongRow(first * sx, cy * sy, count, sx, p, *storedBytes))
                continue;
            process_span(first * sx, cy * sy, count, 0, span);
            for (int i = 0; i < count; ++i, p += 4)
                PostProcessStorePixel(p, span[i]);
        }
        if (fullBuffer)
            progress.finished(band);
    });
    return !thread.isCancelled();
}

bool PostProcess::runDrawnColumns(fnd::Thread& thread, uint8_t* fullBuffer)
{
    RandomSequence sequence;
    const DrawsFrom draws(m_random, sequence);
    if (pixel_values_are_draws() && sequence.generator())
        return runDrawnBands(thread, fullBuffer, *sequence.generator());

    const int sx = step_x;
    const OutputCells cells = outputCells(fullBuffer);
    const int cellsX = cells.x, cellsY = cells.y;
    const size_t perPixel = size_t(random_values_per_pixel());
    // A stretch of columns at a time: its values stay a few megabytes. While
    // the workers compute one stretch, the next is drawn into the other
    // buffer, so the draws (in order, on one thread) hide behind the pixels.
    constexpr int kColumns = 64;
    static_assert(kColumns <= kMaxBandColumns, "a stretch's row is computed as one span");
    const size_t stretchValues = size_t(std::min(kColumns, cellsX)) * size_t(cellsY) * perPixel;
    std::vector<int32_t> buffers[2];
    try {
        buffers[0].resize(stretchValues);
        buffers[1].resize(stretchValues);
    } catch (const std::bad_alloc&) {
        fnd::log("PostProcess: no memory for the drawn values; running column by column");
        // On the sequence this run holds: a second one would wait for it.
        return runColumns(thread, fullBuffer, sequence);
    }
    const auto drawStretch = [&](int first, int32_t* values) {
        const int count = std::min(kColumns, cellsX - first);
        for (size_t i = 0, pixels = size_t(count) * size_t(cellsY); i < pixels; ++i)
            draw_pixel_values(values + i * perPixel);
    };
    // Rows in bands of a few per thread; the first job of each round draws.
    const int threads = PostProcessWorkers::shared().threadCount();
    const int rowBands = std::min(cellsY, 4 * threads);
    const auto rowEdge = [&](int band) { return int(int64_t(cellsY) * band / rowBands); };

    drawStretch(0, buffers[0].data());
    for (int first = 0, current = 0; first < cellsX; first += kColumns, current ^= 1) {
        const int count = std::min(kColumns, cellsX - first);
        const int32_t* values = buffers[current].data();
        const bool drawNext = first + kColumns < cellsX;
        PostProcessWorkers::shared().run(1 + rowBands, [&](int job) {
            if (job == 0) {
                if (drawNext)
                    drawStretch(first + kColumns, buffers[current ^ 1].data());
                return;
            }
            for (int cy = rowEdge(job - 1); cy < rowEdge(job) && !thread.isCancelled(); ++cy)
                storeDrawnRow(cells, first, count, cy, values + size_t(cy) * perPixel, size_t(cellsY) * perPixel);
        });
        if (thread.isCancelled())
            return false;
        if (fullBuffer)
            postProgressForColumns(first * sx, std::min(m_width, (first + count) * sx));
    }
    return true;
}

void PostProcess::storeDrawnRow(const OutputCells& cells, int first, int count, int cy, const int32_t* values,
                                size_t stride)
{
    RGBTriple span[kMaxBandColumns];
    process_span_from_values(first * step_x, cy * step_y, count, values, stride, span);
    uint8_t* p = cells.at(first, cy);
    for (int i = 0; i < count; ++i, p += 4)
        PostProcessStorePixel(p, span[i]);
}

bool PostProcess::runDrawnBands(fnd::Thread& thread, uint8_t* fullBuffer, AdditiveFeedbackGenerator& sequence)
{
    const int sx = step_x;
    const int sy = step_y;
    const OutputCells cells = outputCells(fullBuffer);
    const int cellsX = cells.x, cellsY = cells.y;
    const size_t perPixel = size_t(random_values_per_pixel());
    const size_t perColumn = size_t(cellsY) * perPixel;
    // A band's values are read back row by row, a stream per column: about
    // a megabyte of them stays in the cache.
    constexpr size_t kBandValues = 256 * 1024;
    const int columns = int(std::clamp<size_t>(kBandValues / perColumn, 1, kMaxBandColumns));
    const int bands = (cellsX + columns - 1) / columns;
    BandProgress progress(bands, [&](int band) {
        const int x0 = band * columns * sx;
        if (fullBuffer)
            postProgressForColumns(x0, std::min(m_width, x0 + columns * sx));
    });

    PostProcessWorkers::shared().run(bands, [&](int band) {
        const int first = band * columns;
        const int count = std::min(columns, cellsX - first);
        AdditiveFeedbackGenerator draws = sequence;
        draws.skip(uint64_t(first) * perColumn);
        const std::unique_ptr<int32_t[]> values(new (std::nothrow) int32_t[size_t(count) * perColumn]);
        if (!values) {
            // Short of memory: the band's columns one by one, in the
            // sequence's order.
            int32_t own[kMaxPixelValues];
            for (int i = 0; i < count && !thread.isCancelled(); ++i)
                for (int cy = 0; cy < cellsY; ++cy) {
                    draws.fill(own, perPixel);
                    const RGBTriple c = process_pixel_from_values((first + i) * sx, cy * sy, own);
                    PostProcessStorePixel(cells.at(first + i, cy), c);
                }
        } else {
            draws.fill(values.get(), size_t(count) * perColumn);
            for (int cy = 0; cy < cellsY && !thread.isCancelled(); ++cy)
                storeDrawnRow(cells, first, count, cy, values.get() + size_t(cy) * perPixel, perColumn);
        }
        if (!thread.isCancelled())
            progress.finished(band);
    });
    // The sequence goes on after the columns drawn: all of them, or after a
    // cancel those of the bands that were complete in order.
    const bool cancelled = thread.isCancelled();
    const int drawnColumns = cancelled ? std::min(cellsX, progress.watermark() * columns) : cellsX;
    sequence.skip(uint64_t(drawnColumns) * perColumn);
    return !cancelled;
}

void PostProcess::processCustom()
{
    const std::shared_ptr<fnd::Thread> thread = fnd::Thread::current();
    std::lock_guard guard(*m_pp_lock);
    if (!m_img)
        m_img = resultImageFromCurrentDataIsPreview(false);
    gfx::ImageRef result;
    std::string_view failure = "the effect made no image";
    try {
        result = custom_process_function();
    } catch (const std::bad_alloc&) {
        fnd::log("PostProcess: out of memory in a run of " + get_name());
        failure = "out of memory";
    }
    if (thread->isCancelled())
        postProcessCancelled();
    else
        postEndProcess(result, result ? std::string_view() : failure);
    m_img.reset();
}

void PostProcess::setSerialReferenceRuns(bool serial) { s_serial_reference.store(serial, std::memory_order_relaxed); }
