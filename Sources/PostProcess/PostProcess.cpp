#include "PostProcess/PostProcess.h"

#include "PostProcess/PostProcessPixel.h"

#include "foundation/Bundle.h"
#include "foundation/Log.h"
#include "foundation/NotificationCenter.h"
#include "foundation/StringFormat.h"
#include "foundation/Thread.h"

#include <cmath>

// The effect interface: what every effect inherits, its notifications, and
// the thread a run goes on. The run itself is in PostProcessRun.cpp, saved
// settings in PostProcessSavedSettings.cpp, the process-wide image in
// PostProcessCurrentImage.cpp.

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
    const uint8_t* p = PostProcessPixelAddress(x, y);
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
    fnd::Notification notification(std::string(kPostProcessEndProcessNotification), static_cast<const void*>(this),
                                   std::move(userInfo));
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

void PostProcess::post_clean() { m_img.reset(); }

void PostProcess::process()
{
    if (has_custom_process_function())
        processCustom();
    else
        processPixels();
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

// ---- thumbnail ------------------------------------------------------------------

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
