#include "ImageEditorViewController/Adjusters/ImageAdjuster.h"

#include "ImageEditorViewController/ARGBBitmapContext.h"
#include "ImageEditorViewController/Adjusters/GammaTable.h"

#include "foundation/Log.h"
#include "foundation/RunLoop.h"
#include "graphics/ImageContext.h"

#include <algorithm>
#include <cstdio>
#include <mutex>

namespace {

// Pops the worker's image context on every way out of the tile loop.
struct ImageContextScope {
    ~ImageContextScope() { gfx::endImageContext(); }
};

}  // namespace

ImageAdjuster::ImageAdjuster(std::string nibName)
    : ui::ViewController(std::move(nibName)), m_tile_maker(CreateARGBBitmapContext)
{
}

ImageAdjuster::~ImageAdjuster() { cancel_background_thread(); }

void ImageAdjuster::build_tables()
{
    static std::once_flag built;
    std::call_once(built, build_gamma_table);
}

void ImageAdjuster::setSettings_have_changed(bool on)
{
    m_settings_have_changed = on;
    if (auto listener = delegate())
        listener->image_adjuster_settings_did_changed(*this, on);
}

void ImageAdjuster::adjust_image_begin(bool is_long) { start_run(false, is_long); }

void ImageAdjuster::adjust_main_image() { start_run(true, true); }

void ImageAdjuster::start_run(bool is_main_image, bool is_long)
{
    // Two quick releases of a slider would otherwise run two workers over the
    // same counters, both delivering.
    cancel_background_thread();
    gfx::ImageRef source = is_main_image ? m_main_image : m_image;
    if (!source) {
        fnd::log(is_main_image ? "ImageAdjuster: no full-size image to adjust"
                               : "ImageAdjuster: no preview image to adjust");
        return;
    }
    if (auto listener = delegate())
        listener->image_adjuster_did_begin_adjust(*this, is_long);
    m_current_run = ++m_last_run;
    m_worker_run = m_current_run;
    m_worker_self = weakSelf<ImageAdjuster>();
    m_is_background_thread_active = true;
    // The destructor joins the worker, so the worker may use this object
    // without holding it.
    m_worker = fnd::Thread::create(
        [this, source, is_main_image, run = m_current_run, make_tile = m_tile_maker] {
            const gfx::ImageRef result = adjust_in_tiles(*source, make_tile);
            m_is_background_thread_active = false;
            if (result)
                post_for_run(run, [result, is_main_image, run](ImageAdjuster& adjuster) {
                    adjuster.adjust_image_end(run, result, is_main_image);
                });
        },
        "ImageAdjuster");
    m_worker->start();
}

gfx::ImageRef ImageAdjuster::adjust_in_tiles(const gfx::Image& source, const TileMaker& make_tile)
{
    const gfx::BitmapRef bitmap = source.uprightBitmap();
    if (!bitmap) {
        fnd::log("ImageAdjuster: the image's pixels could not be had; nothing adjusted");
        return nullptr;
    }
    const int width = bitmap->width();
    const int height = bitmap->height();
    m_processed_image_size = gfx::Size{gfx::Float(width), gfx::Float(height)};
    m_num_pixels_processed = 0;
    m_num_pixels_to_process = unsigned(width) * unsigned(height);

    if (!gfx::beginImageContext(m_processed_image_size, false, 1))
        return nullptr;  // the graphics layer has logged why
    const ImageContextScope scope;
    gfx::BitmapContext& output = *gfx::currentContext();
    // Red shows any part that no tile covered.
    output.setFillColor(gfx::Color::rgba(1, 0, 0));
    output.fillRect(gfx::Rect(0, 0, gfx::Float(width), gfx::Float(height)));

    for (int x = 0; x < width && !m_need_cancel_background_thread; x += kTileSide) {
        for (int y = 0; y < height && !m_need_cancel_background_thread; y += kTileSide) {
            const int w = std::min(kTileSide, width - x);
            const int h = std::min(kTileSide, height - y);
            m_excessive_image_rect = gfx::Rect(gfx::Float(x), gfx::Float(y), gfx::Float(w), gfx::Float(h));
            const gfx::BitmapContextRef tile = make_tile(w, h);
            if (!tile) {
                fnd::log("ImageAdjuster: no bitmap for the tile at " + std::to_string(x) + ", " + std::to_string(y) +
                         " (" + std::to_string(w) + " x " + std::to_string(h) + "); the run ends with no result");
                return nullptr;
            }
            // Copies, not blends: a translucent pixel keeps its own values.
            tile->setBlendMode(gfx::BlendMode::Copy);
            tile->drawImage(gfx::Rect(0, 0, gfx::Float(w), gfx::Float(h)), *bitmap->cropped(m_excessive_image_rect));
            adjust_image_with_data(tile->data(), w, h);
            // At its own size on whole pixels, so that the tile is copied
            // rather than resampled and tiles meet exactly.
            gfx::Image(tile->makeImage(), 1, gfx::Orientation::Up)
                .drawInRect(m_excessive_image_rect, gfx::BlendMode::Copy);
        }
    }
    if (m_need_cancel_background_thread)
        return nullptr;
    return gfx::imageFromCurrentImageContext();
}

void ImageAdjuster::post_for_run(unsigned run, std::function<void(ImageAdjuster&)> task)
{
    fnd::RunLoop::main().post([weak = m_worker_self, run, task = std::move(task)] {
        auto adjuster = weak.lock();
        if (adjuster && adjuster->m_current_run == run)
            task(*adjuster);
    });
}

void ImageAdjuster::adjust_image_end(unsigned run, const gfx::ImageRef& result, bool is_main_image)
{
    if (run != m_current_run)
        return;
    m_current_run = 0;
    m_worker->join();  // it has handed its result over; reap the thread
    m_worker.reset();
    m_is_background_thread_active = false;
    m_has_changed = !is_main_image;
    auto listener = delegate();
    if (!listener)
        return;
    if (is_main_image)
        listener->image_adjuster_main_image_adjust_did_end(*this, result);
    else
        listener->image_adjuster_did_end_adjust(*this, result, false);
}

void ImageAdjuster::cancel_background_thread()
{
    m_current_run = 0;
    if (!m_worker)
        return;
    m_need_cancel_background_thread = true;
    m_worker->join();
    m_worker.reset();
    m_need_cancel_background_thread = false;
}

void ImageAdjuster::reset()
{
    // A preview still under way would otherwise replace the image handed back.
    cancel_background_thread();
    if (auto listener = delegate())
        listener->image_adjuster_did_end_adjust(*this, m_main_image, true);
    m_has_changed = false;
    m_settings_have_changed = false;
}

void ImageAdjuster::adjust_image_with_data(uint8_t* /*data*/, int /*width*/, int /*height*/) {}

void ImageAdjuster::update_background_adjust_percent()
{
    const float fraction =
        m_num_pixels_to_process ? float(m_num_pixels_processed) / float(m_num_pixels_to_process) : 1.0f;
    post_for_run(m_worker_run, [fraction](ImageAdjuster& adjuster) {
        if (auto listener = adjuster.delegate())
            listener->on_main_image_percent_complete(fraction);
    });
}

void ImageAdjuster::adjust_image_with_data(uint8_t* /*data*/, const gfx::Rect& /*image_rect*/,
                                           const gfx::Rect& /*window_rect*/)
{
}

void ImageAdjuster::on_get_data_from_main_image()
{
    if (auto listener = delegate())
        listener->image_adjuster_did_get_data_from_main_image(*this);
}

gfx::Rect ImageAdjuster::get_excessive_image_data_rect_for_window_rect(const gfx::Rect& rect, gfx::Size image_size,
                                                                       int excess)
{
    const gfx::Float e = gfx::Float(excess);
    const int x0 = int(std::max<gfx::Float>(0, rect.origin.x - e));
    const int y0 = int(std::max<gfx::Float>(0, rect.origin.y - e));
    const int x1 = int(std::min(image_size.width, rect.origin.x + rect.size.width + e));
    const int y1 = int(std::min(image_size.height, rect.origin.y + rect.size.height + e));
    return gfx::Rect(gfx::Float(x0), gfx::Float(y0), gfx::Float(x1 - x0), gfx::Float(y1 - y0));
}

void ImageAdjuster::print_rect(const gfx::Rect& rect)
{
    std::printf("RECT:orig.x=%f orig.y=%f size.w=%f size.h=%f\n", double(rect.origin.x), double(rect.origin.y),
                double(rect.size.width), double(rect.size.height));
}

void ImageAdjuster::print_size(gfx::Size size)
{
    std::printf("SIZE:size.w=%f size.h=%f\n", double(size.width), double(size.height));
}
