#pragma once

#include "ImageEditorViewController/Adjusters/ImageAdjuster.h"

#include "foundation/RunLoop.h"
#include "foundation/Thread.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace adjuster_test {

// Everything the adjuster tells its delegate, and whether each call came on
// the main thread.
struct RecordingDelegate : ImageAdjusterDelegate {
    struct Begin {
        bool is_long;
    };
    struct End {
        gfx::ImageRef image;
        bool is_main;
    };
    std::vector<Begin> begins;
    std::vector<End> ends;  // preview results and resets
    std::vector<gfx::ImageRef> main_ends;
    std::vector<float> progress;
    std::vector<bool> settings_changes;
    int got_data = 0;
    bool called_off_main_thread = false;

    void image_adjuster_did_begin_adjust(ImageAdjuster&, bool is_long) override
    {
        note();
        begins.push_back({is_long});
    }
    void image_adjuster_did_end_adjust(ImageAdjuster&, const gfx::ImageRef& image, bool is_main) override
    {
        note();
        ends.push_back({image, is_main});
    }
    void image_adjuster_main_image_adjust_did_end(ImageAdjuster&, const gfx::ImageRef& image) override
    {
        note();
        main_ends.push_back(image);
    }
    void on_main_image_percent_complete(float fraction) override
    {
        note();
        progress.push_back(fraction);
    }
    void image_adjuster_settings_did_changed(ImageAdjuster&, bool changed) override
    {
        note();
        settings_changes.push_back(changed);
    }
    void image_adjuster_did_get_data_from_main_image(ImageAdjuster&) override
    {
        note();
        ++got_data;
    }
    size_t results() const { return ends.size() + main_ends.size(); }

private:
    void note() { called_off_main_thread |= !fnd::Thread::isMainThread(); }
};

// One tile as the hook saw it.
struct Tile {
    gfx::Rect rect;  // m_excessive_image_rect
    int width;
    int height;
    std::vector<uint8_t> bytes;  // width * 4 * height, as handed over
};

// An adjuster whose hook records each tile and then runs `onTile` (on the
// worker thread) with the tile's index.
class RecordingAdjuster : public ImageAdjuster {
public:
    ~RecordingAdjuster() override { cancel_background_thread(); }

    void adjust_image_with_data(uint8_t* data, int width, int height) override
    {
        tiles.push_back({m_excessive_image_rect, width, height,
                         std::vector<uint8_t>(data, data + size_t(width) * 4 * size_t(height))});
        if (onTile)
            onTile(tiles.size() - 1, data);
    }
    // For hooks that report: counts the tile's pixels and reports.
    void countAndReport(int pixels)
    {
        m_num_pixels_processed += unsigned(pixels);
        update_background_adjust_percent();
    }

    // Written by the worker; read after the run has ended.
    std::vector<Tile> tiles;
    std::function<void(size_t index, uint8_t* data)> onTile;
};

// A width x height image of A, R, G, B premultiplied pixels from `pixel(x, y)`.
inline gfx::ImageRef makeImage(int width, int height, const std::function<std::array<uint8_t, 4>(int, int)>& pixel)
{
    std::vector<uint8_t> bytes(size_t(width) * size_t(height) * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const auto argb = pixel(x, y);
            std::copy(argb.begin(), argb.end(), bytes.begin() + (size_t(y) * size_t(width) + size_t(x)) * 4);
        }
    return gfx::Image::make(
        gfx::Bitmap::create(width, height, gfx::AlphaInfo::PremultipliedFirst, std::move(bytes)).value());
}

// Opaque noise, the same for the same seed.
gfx::ImageRef noiseImage(int width, int height, uint32_t seed);

// The image's pixels as A, R, G, B premultiplied rows.
inline std::vector<uint8_t> argbPixels(const gfx::ImageRef& image)
{
    return image->bitmap()->pixels(gfx::AlphaInfo::PremultipliedFirst);
}

// Runs what the main loop has queued until nothing is left.
inline void drainMainLoop()
{
    while (fnd::RunLoop::main().runOnce(0) > 0) {}
}

// Turns the main loop until `condition` holds (false after 20 s).
inline bool runUntil(const std::function<bool()>& condition) { return fnd::RunLoop::main().runUntil(condition, 20.0); }

// Waits, without turning the main loop, until `condition` holds (another
// thread makes it so); false after 20 s.
bool waitWithoutLoop(const std::function<bool()>& condition);

}  // namespace adjuster_test
