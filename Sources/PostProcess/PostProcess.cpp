#include "PostProcess/PostProcess.h"

#include "PostProcess/PostProcessBufferPool.h"
#include "PostProcess/PostProcessPixel.h"
#include "PostProcess/PostProcessWorkers.h"
#include "ImageEditorViewController/ARGBBitmapContext.h"
#include "Select-PP-Categories-Presets/SortHidePostProcessSupportManager.h"

#include "foundation/Bundle.h"
#include "foundation/FileManager.h"
#include "foundation/Log.h"
#include "foundation/NotificationCenter.h"
#include "foundation/StringFormat.h"
#include "foundation/Thread.h"
#include "foundation/UserDefaults.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

namespace {

// Owners of the process-wide buffers that gp_data and gp_preview_buf point into.
std::unique_ptr<uint8_t[]> s_data;
std::unique_ptr<uint8_t[]> s_preview;
// The context over the current image; only its pixel layout is ever read.
gfx::BitmapContextRef g_cgctx;

std::atomic<float> s_screen_scale{1.0f};
std::atomic<bool> s_serial_reference{false};

// Points an effect's draw_random at a run's sequence while it lives.
class DrawsFrom {
public:
    DrawsFrom(RandomSequence*& slot, RandomSequence& sequence) : m_slot(slot), m_previous(slot)
    {
        m_slot = &sequence;
    }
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

float previewQualityFactor()
{
    switch (fnd::UserDefaults::standard().integerForKey(kPostProcessPreviewQualityKey)) {
    case 0:
        return 0.4f;
    case 1:
        return 0.8f;
    default:
        return 1.0f;
    }
}

// The preview step of a W x H image: sized by height when the integer
// quotient H / W exceeds that of the preview area, else by width. These are
// integer quotients on purpose: with the 640 x 480 area every landscape or
// square image is sized by width.
int previewStep(int W, int H)
{
    const int areaW = gPreviewWidth > 0 ? gPreviewWidth : 640;
    const int areaH = gPreviewHeight > 0 ? gPreviewHeight : 480;
    const int c = H / W;
    const int m = areaH / areaW;
    const float s = PostProcess::GetScreenScale();
    const float q = float(c) > float(m) ? float(H) / (s * float(areaH)) : float(W) / (s * float(areaW));
    const float f = std::floor(q);
    // Guard the conversion: a step beyond the image gives a one-cell grid anyway.
    const float limit = float(W > H ? W : H);
    if (!(f >= 1.0f))
        return 1;
    return f >= limit ? int(limit) : int(f);
}

// A context over `data` in the engine's layout, or null.
gfx::BitmapContextRef contextOver(uint8_t* data, int w, int h)
{
    const gfx::AlphaInfo layout = g_cgctx ? g_cgctx->alphaInfo() : gfx::AlphaInfo::PremultipliedFirst;
    auto context = gfx::BitmapContext::create(data, w, h, size_t(w) * 4u, layout);
    if (!context) {
        fnd::log("PostProcess: no context for the new image: " + context.error().localizedDescription());
        return nullptr;
    }
    return context.value();
}

// Makes `data` (w x h) the current image. The context is made first; only
// when that worked is anything replaced, all in one step.
bool installCurrentImage(std::unique_ptr<uint8_t[]>& data, int w, int h)
{
    if (!data || w <= 0 || h <= 0)
        return false;
    gfx::BitmapContextRef context = contextOver(data.get(), w, h);
    if (!context)
        return false;
    g_cgctx = std::move(context);
    PostProcessBufferPool::shared().recycle(std::move(s_data), PostProcessBufferSize(g_width, g_height));
    s_data = std::move(data);
    gp_data = s_data.get();
    g_bpc = 8;
    g_bpp = 32;
    g_bpp_dv = 4;
    g_width = w;
    g_height = h;
    g_bypr = w * 4;
    return true;
}

}  // namespace

// ---- instance -----------------------------------------------------------------

PostProcess::PostProcess(PostProcessOwner* owner, int index)
    : m_owner(owner), m_idx(index), m_pp_lock(std::make_unique<fnd::RecursiveLock>("PostProcess"))
{
}

PostProcess::~PostProcess() = default;

gfx::Point PostProcess::newEffectCenter() const
{
    return {std::trunc(float(g_width) * m_effectCenter.x), std::trunc(float(g_height) * m_effectCenter.y)};
}

RGBTriple PostProcess::process_pixel(int x, int y, int /*pass*/)
{
    if (!gp_data || x < 0 || y < 0 || x >= g_width || y >= g_height)
        return {};
    const uint8_t* p = gp_data + (size_t(x) + size_t(y) * size_t(g_width)) * 4u;
    return {p[1] * 0.003921569f * 2.0f, p[2] * 0.003921569f * 2.0f, p[3] * 0.003921569f * 2.0f};
}

void PostProcess::prepare(gfx::ImageRef image)
{
    std::lock_guard guard(*m_pp_lock);
    m_img = std::move(image);
}

void PostProcess::freeMemory()
{
    std::lock_guard guard(*m_pp_lock);
    m_img.reset();
}

void PostProcess::call_progress_callback()
{
    if (m_silent_mode)
        return;
    fnd::NotificationCenter::defaultCenter().postOnMainThread(fnd::Notification(
        std::string(kPostProcessProgressChangedNotification), fnd::Value(fnd::format("%f", double(m_precent)))));
}

void PostProcess::postEndProcess(const gfx::ImageRef& resultImage, std::string_view failure)
{
    fnd::Value userInfo;
    if (!failure.empty()) {
        userInfo = fnd::Value::dictionary();
        userInfo.set(kPostProcessFailedKey, true);
        userInfo.set(kPostProcessFailureReasonKey, std::string(failure));
    }
    fnd::Notification notification(std::string(kPostProcessEndProcessNotification),
                                   static_cast<const void*>(this), std::move(userInfo));
    if (resultImage)
        notification.setUserObject<const gfx::Image>(std::string(kPostProcessResultImageKey), resultImage);
    fnd::NotificationCenter::defaultCenter().postOnMainThread(std::move(notification));
}

void PostProcess::postProcessCancelled()
{
    fnd::NotificationCenter::defaultCenter().post(
        fnd::Notification(std::string(kPostProcessProcessCancelledNotification)));
}

void PostProcess::pre_init()
{
    global_pre_init(m_img);
    m_width = g_width;
    m_height = g_height;
    if (m_preview_mode) {
        step_x = g_preview_step_x;
        step_y = g_preview_step_y;
        preview_w = g_preview_w;
        preview_h = g_preview_h;
        p_preview_buf = gp_preview_buf;
    } else {
        step_x = step_y = 1;
        preview_w = preview_h = 0;
        p_preview_buf = nullptr;
    }
}

void PostProcess::post_clean()
{
    m_img.reset();
}

void PostProcess::process()
{
    if (has_custom_process_function())
        processCustom();
    else
        processPixels();
}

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

    prepare_for_process();
    call_progress_callback();
    before_pass(0);
    runPixelLoop(*thread, newImage.get());
    process_ended();

    bool installed = false;
    if (!thread->isCancelled() && !preview) {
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

    if (thread->isCancelled() && !installed) {
        // Seen before the new image was in place: the current image is as it was.
        PostProcessBufferPool::shared().recycle(std::move(newImage), PostProcessBufferSize(m_width, m_height));
        postProcessCancelled();
    } else {
        postEndProcess(nullptr, failure);
    }
    post_clean();
}

void PostProcess::process_span(int x, int y, int count, int pass, RGBTriple* out)
{
    for (int i = 0; i < count; ++i, x += step_x)
        out[i] = process_pixel(x, y, pass);
}

void PostProcess::process_span_from_values(int x, int y, int count, const int32_t* values, size_t stride,
                                           RGBTriple* out)
{
    for (int i = 0; i < count; ++i, x += step_x, values += stride)
        out[i] = process_pixel_from_values(x, y, values);
}

void PostProcess::draw_pixel_values(int32_t* values)
{
    const int count = random_values_per_pixel();
    for (int k = 0; k < count; ++k)
        values[k] = static_cast<int32_t>(draw_random());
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
    return {(m_width + step_x - 1) / step_x, (m_height + step_y - 1) / step_y,
            fullBuffer ? fullBuffer : p_preview_buf, size_t(fullBuffer ? m_width : preview_w) * 4u};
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

    PostProcessWorkers::shared().run(bands, [&](int band) {
        const int first = band * columns;
        const int count = std::min(columns, cellsX - first);
        RGBTriple span[kMaxBandColumns];
        for (int cy = 0; cy < cellsY; ++cy) {
            if (thread.isCancelled())
                return;
            process_span(first * sx, cy * sy, count, 0, span);
            uint8_t* p = cells.at(first, cy);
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
    const gfx::ImageRef result = custom_process_function();
    if (thread->isCancelled())
        postProcessCancelled();
    else
        postEndProcess(result, result ? std::string_view() : std::string_view("the effect made no image"));
    m_img.reset();
}

std::shared_ptr<fnd::Thread> PostProcess::startProcessThread(std::shared_ptr<PostProcess> effect, std::string name)
{
    if (!effect)
        return nullptr;
    auto thread = fnd::Thread::create([effect] { effect->process(); }, std::move(name));
    thread->start();
    return thread;
}

void PostProcess::cancelProcessThread(const std::shared_ptr<fnd::Thread>& thread)
{
    if (!thread)
        return;
    thread->cancel();
    thread->join();
}

// ---- parameters ------------------------------------------------------------

std::string PostProcess::parameterKey(int n) const
{
    std::string key = get_name() + (n == 1 ? "PostProcessParam_1" : "PostProcessParam_2");
    for (char& ch : key)
        if (ch == ' ')
            ch = '_';
    return key;
}

void PostProcess::loadParametrs()
{
    PostProcessParameter* p1 = param_1();
    if (!p1)
        return;
    fnd::UserDefaults& defaults = fnd::UserDefaults::standard();
    const std::string k1 = parameterKey(1);
    if (!defaults.objectForKey(k1).isNull())
        p1->setValueClamped(defaults.floatForKey(k1));
    PostProcessParameter* p2 = param_2();
    if (!p2)
        return;
    const std::string k2 = parameterKey(2);
    if (!defaults.objectForKey(k2).isNull())
        p2->setValueClamped(defaults.floatForKey(k2));
}

void PostProcess::saveParametrs()
{
    PostProcessParameter* p1 = param_1();
    if (!p1)
        return;
    fnd::UserDefaults& defaults = fnd::UserDefaults::standard();
    defaults.setFloat(p1->value(), parameterKey(1));
    if (PostProcessParameter* p2 = param_2())
        defaults.setFloat(p2->value(), parameterKey(2));
    defaults.synchronize();
}

void PostProcess::resetParametrs()
{
    PostProcessParameter* p1 = param_1();
    if (!p1)
        return;
    fnd::UserDefaults& defaults = fnd::UserDefaults::standard();
    defaults.removeObjectForKey(parameterKey(1));
    p1->setValue(p1->default_value());
    if (PostProcessParameter* p2 = param_2()) {
        defaults.removeObjectForKey(parameterKey(2));
        p2->setValue(p2->default_value());
    }
}

void PostProcess::on_preview_entered()
{
    if (m_parametrs_is_loaded)
        return;
    m_parametrs_is_loaded = true;
    loadParametrs();
}

// ---- thumbnail, favourite, hide and order ----------------------------------------

std::string PostProcess::get_preview_image_file_name() const
{
    std::string name = get_name();
    for (char& ch : name)
        if (ch == ' ')
            ch = '_';
    return name;
}

gfx::ImageRef PostProcess::get_preview_image() const
{
    const std::string file = has_custom_preview_file() ? custom_preview_file() : get_preview_image_file_name();
    const std::optional<std::string> path = fnd::Bundle::main().pathForResource(file, "jpg");
    if (!path) {
        fnd::log(fnd::format("no preview: %@.jpg", file));
        return nullptr;
    }
    return gfx::Image::fromFile(*path);
}

void PostProcess::on_add_to_fav()
{
    m_favorite = !m_favorite;
    if (m_owner)
        m_owner->save_favorite(this);
}

bool PostProcess::isHidden() const
{
    return SortHidePostProcessSupportManager::sharedSortHidePostProcessSupportManager().isHiddenForPPName(get_name());
}

void PostProcess::setHidden(bool hidden)
{
    SortHidePostProcessSupportManager::sharedSortHidePostProcessSupportManager().setHidden(hidden, get_name());
}

unsigned PostProcess::weightInCategory() const
{
    return SortHidePostProcessSupportManager::sharedSortHidePostProcessSupportManager().weightInCategoryForPPName(
        get_name());
}

void PostProcess::setWeightInCategory(unsigned weight)
{
    SortHidePostProcessSupportManager::sharedSortHidePostProcessSupportManager().setWeightInCategory(weight,
                                                                                                     get_name());
}

unsigned PostProcess::weight() const
{
    return SortHidePostProcessSupportManager::sharedSortHidePostProcessSupportManager().weightForPPName(get_name());
}

void PostProcess::setWeight(unsigned weight)
{
    SortHidePostProcessSupportManager::sharedSortHidePostProcessSupportManager().setWeight(weight, get_name());
}

// ---- the process-wide engine ---------------------------------------------------

gfx::ImageRef PostProcess::resultImageFromCurrentDataIsPreview(bool preview)
{
    const bool usePreview = preview && gp_preview_buf;
    const uint8_t* data = usePreview ? gp_preview_buf : gp_data;
    const int w = usePreview ? g_preview_w : g_width;
    const int h = usePreview ? g_preview_h : g_height;
    if (!data || w <= 0 || h <= 0)
        return nullptr;
    const gfx::AlphaInfo layout = g_cgctx ? g_cgctx->alphaInfo() : gfx::AlphaInfo::PremultipliedFirst;
    auto bitmap = gfx::Bitmap::copy(w, h, layout, data, size_t(w) * 4u);
    if (!bitmap) {
        fnd::log("PostProcess: no result image: " + bitmap.error().localizedDescription());
        return nullptr;
    }
    return gfx::Image::make(bitmap.value());
}

bool PostProcess::updateContextForData(std::unique_ptr<uint8_t[]> data)
{
    if (!data || !gp_data)
        return false;
    return installCurrentImage(data, g_width, g_height);
}

bool PostProcess::updateContextForPreviewData()
{
    if (!s_preview)
        return false;
    if (!installCurrentImage(s_preview, g_preview_w, g_preview_h))
        return false;
    // The grid now belongs to the current image.
    gp_preview_buf = nullptr;
    return true;
}

void PostProcess::setSerialReferenceRuns(bool serial)
{
    s_serial_reference.store(serial, std::memory_order_relaxed);
}

float PostProcess::GetScreenScale()
{
    const float scale = s_screen_scale.load(std::memory_order_relaxed);
    const float r = scale > 1.5f ? 0.75f : 1.0f;
    return scale * previewQualityFactor() * r;
}

void PostProcess::setScreenScale(float scale)
{
    s_screen_scale.store(scale > 0 && std::isfinite(scale) ? scale : 1.0f, std::memory_order_relaxed);
}

float PostProcess::screenScale()
{
    return s_screen_scale.load(std::memory_order_relaxed);
}

bool PostProcess::global_pre_init(const gfx::ImageRef& image)
{
    if (g_global_pre_inited)
        return true;
    if (!image || !image->bitmap())
        return false;
    const gfx::Bitmap& bitmap = *image->bitmap();
    // The bitmap as stored (an orientation flag is not applied; the main
    // screen hands in upright images), copied exactly.
    return global_pre_init(bitmap.width(), bitmap.height(), [&](uint8_t* pixels, size_t bytesPerRow) {
        bitmap.copyPixels(pixels, bytesPerRow, gfx::AlphaInfo::PremultipliedFirst);
        return true;
    });
}

bool PostProcess::global_pre_init(int W, int H, const std::function<bool(uint8_t* pixels, size_t bytesPerRow)>& fill)
{
    if (g_global_pre_inited || !gfx::checkPixelSize(W, H, "current image").ok())
        return false;
    // The current image's buffer comes from the pool: reopening a photo of
    // the same size reuses the one the last photo left.
    std::unique_ptr<uint8_t[]> data = PostProcessBufferPool::shared().acquire(PostProcessBufferSize(W, H));
    if (!data) {
        fnd::log("PostProcess: no memory for the current image");
        return false;
    }
    gfx::BitmapContextRef context = contextOver(data.get(), W, H);
    if (!context || !fill(context->data(), context->bytesPerRow())) {
        PostProcessBufferPool::shared().recycle(std::move(data), PostProcessBufferSize(W, H));
        return false;
    }

    const int step = previewStep(W, H);
    const int previewW = int(std::ceil(double(W) / double(step)));
    const int previewH = int(std::ceil(double(H) / double(step)));
    // One spare column and row; zero-filled so that nothing reads stale memory.
    std::unique_ptr<uint8_t[]> preview(new (std::nothrow) uint8_t[PostProcessBufferSize(previewW + 1, previewH + 1)]());
    if (!preview) {
        fnd::log("PostProcess: no memory for the preview buffer");
        PostProcessBufferPool::shared().recycle(std::move(data), PostProcessBufferSize(W, H));
        return false;
    }

    s_data = std::move(data);
    gp_data = s_data.get();
    g_cgctx = std::move(context);
    g_width = W;
    g_height = H;
    g_bpc = 8;
    g_bpp = 32;
    g_bpp_dv = 4;
    g_bypr = W * 4;
    g_preview_step_x = g_preview_step_y = step;
    g_preview_w = previewW;
    g_preview_h = previewH;
    s_preview = std::move(preview);
    gp_preview_buf = s_preview.get();
    g_global_pre_inited = true;
    return true;
}

gfx::ImageRef PostProcess::takeCurrentImage()
{
    if (!s_data || g_width <= 0 || g_height <= 0)
        return nullptr;
    const int W = g_width, H = g_height;
    const gfx::AlphaInfo layout = g_cgctx ? g_cgctx->alphaInfo() : gfx::AlphaInfo::PremultipliedFirst;
    // The bitmap owns the buffer from here on; its release hands it back.
    uint8_t* const pixels = s_data.release();
    auto release = [pixels, bytes = PostProcessBufferSize(W, H)] {
        PostProcessBufferPool::shared().recycle(std::unique_ptr<uint8_t[]>(pixels), bytes);
    };
    auto bitmap = gfx::Bitmap::wrap(W, H, layout, pixels, size_t(W) * 4u, release);
    if (!bitmap) {
        s_data.reset(pixels);
        fnd::log("PostProcess: the current image could not be handed out: " + bitmap.error().localizedDescription());
        return nullptr;
    }
    global_clean();
    return gfx::Image::make(bitmap.value());
}

void PostProcess::global_clean()
{
    g_cgctx.reset();
    PostProcessBufferPool::shared().recycle(std::move(s_data), PostProcessBufferSize(g_width, g_height));
    s_preview.reset();
    gp_data = nullptr;
    gp_preview_buf = nullptr;
    // Sizes go with the buffers, so that nothing sized by them reads a null buffer.
    g_width = g_height = 0;
    g_bypr = 0;
    g_preview_w = g_preview_h = 0;
    g_preview_step_x = g_preview_step_y = 1;
    g_global_pre_inited = false;
}
