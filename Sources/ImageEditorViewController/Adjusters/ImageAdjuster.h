#pragma once

#include "ImageEditorViewController/Adjusters/ImageAdjusterDelegate.h"

#include "uikit/ViewController.h"

#include "foundation/Thread.h"
#include "graphics/BitmapContext.h"
#include "graphics/Geometry.h"
#include "graphics/Image.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

// A tool panel of the image editor that changes the colours of the whole
// image by one setting. It adjusts a copy of `image` (a preview) or of
// `main_image` (the full-size run) on a worker thread, in tiles of at most
// 256 x 256 pixels, so that a run can be stopped between tiles, and tells its
// delegate on the main thread when a run starts, how far it has come and what
// it made. Subclasses implement the per-tile hook and their panel.
//
// One run at a time: starting a run stops the one under way, and stopping
// waits for the worker. Every run has a number; a result or progress report
// of a run that is no longer the current one (stopped, or followed by
// another) is dropped when it reaches the main thread, so the delegate never
// hears a stale run. A stopped run leaves the previous result in place.
//
// The worker calls the hook on this object, so a subclass whose hook reads
// its own members stops the run in its destructor: the base's destructor
// runs after those members are gone.
class ImageAdjuster : public ui::ViewController {
public:
    // The longest side of a tile, in pixels.
    static constexpr int kTileSide = 256;
    // A preview of more pixels than this counts as long (the editor then shows
    // its spinner).
    static constexpr uint64_t kLongPreviewPixels = 480000;

    explicit ImageAdjuster(std::string nibName = {});
    ~ImageAdjuster() override;

    // Fills the adjusters' shared lookup tables; runs once per process,
    // later calls return at once.
    static void build_tables();
    // Called by the editor once the adjuster is set up; nothing to do here.
    virtual void initial_setup() {}

    void setImage(gfx::ImageRef image) { m_image = std::move(image); }
    const gfx::ImageRef& image() const { return m_image; }
    void setMain_image(gfx::ImageRef image) { m_main_image = std::move(image); }
    const gfx::ImageRef& main_image() const { return m_main_image; }
    void setDelegate(std::weak_ptr<ImageAdjusterDelegate> delegate) { m_delegate = std::move(delegate); }
    std::shared_ptr<ImageAdjusterDelegate> delegate() const { return m_delegate.lock(); }

    // True from the start of a run until its worker stops (finished, stopped
    // or failed); the worker clears it itself.
    bool is_background_thread_active() const { return m_is_background_thread_active.load(); }
    void setIs_background_thread_active(bool on) { m_is_background_thread_active.store(on); }
    // Asks the worker to stop before its next tile.
    bool need_cancel_background_thread() const { return m_need_cancel_background_thread.load(); }
    void setNeed_cancel_background_thread(bool on) { m_need_cancel_background_thread.store(on); }
    // Kept for the editor; no adjuster sets it.
    bool was_cancelled() const { return m_was_cancelled; }
    void setWas_cancelled(bool on) { m_was_cancelled = on; }
    // A preview result exists that the full-size image does not have yet.
    bool has_changed() const { return m_has_changed; }
    void setHas_changed(bool on) { m_has_changed = on; }
    // The setting differs from what was applied. Setting it tells the delegate.
    bool settings_have_changed() const { return m_settings_have_changed; }
    void setSettings_have_changed(bool on);

    // Starts a preview run over `image`, first stopping a run under way.
    // is_long is passed on to the delegate. Nothing starts (logged) without
    // an image.
    void adjust_image_begin(bool is_long);
    // Starts a full-size run over `main_image` (always long), first stopping
    // a run under way.
    void adjust_main_image();
    // Stops the current run and waits for its worker. Nothing of it reaches
    // the delegate afterwards, even a result it had already finished.
    void cancel_background_thread();
    // Stops a run under way, hands `main_image` back to the delegate as the
    // result (is_main true) and clears has_changed and settings_have_changed
    // without telling it.
    virtual void reset();

    // The per-tile hook, on the worker thread: `data` is width x height
    // pixels, bytes A, R, G, B, alpha premultiplied, rows of width * 4 bytes,
    // changed in place. The base leaves the tile as it is.
    virtual void adjust_image_with_data(uint8_t* data, int width, int height);
    // For the hook: reports m_num_pixels_processed / m_num_pixels_to_process
    // to the delegate on the main thread (unless the run is stale by then).
    void update_background_adjust_percent();

    // ---- kept for subclasses that work on a window of the image; nothing
    // in the adjusters calls them.
    // Does nothing.
    virtual void adjust_image_with_data(uint8_t* data, const gfx::Rect& image_rect, const gfx::Rect& window_rect);
    // Tells the delegate image_adjuster_did_get_data_from_main_image.
    void on_get_data_from_main_image();
    // The window widened by `excess` on every side and clipped to the image,
    // each edge a whole number of pixels.
    static gfx::Rect get_excessive_image_data_rect_for_window_rect(const gfx::Rect& rect, gfx::Size image_size,
                                                                   int excess);
    // Console printouts of a rectangle and a size.
    static void print_rect(const gfx::Rect& rect);
    static void print_size(gfx::Size size);

    // Makes a tile's bitmap (CreateARGBBitmapContext unless replaced); null
    // when it cannot.
    using TileMaker = std::function<gfx::BitmapContextRef(int width, int height)>;
    // Tests replace it to make a tile fail; a run uses the maker set when it started.
    void setTileMakerForTesting(TileMaker maker) { m_tile_maker = std::move(maker); }

protected:
    // The end of a run, on the main thread: the worker's result reaches the
    // delegate unless `run` is no longer the current one.
    void adjust_image_end(unsigned run, const gfx::ImageRef& result, bool is_main_image);

    // The run under way, written by its worker only (read them from the hook).
    unsigned m_num_pixels_to_process = 0;
    unsigned m_num_pixels_processed = 0;
    gfx::Size m_processed_image_size;
    gfx::Rect m_excessive_image_rect;

private:
    void start_run(bool is_main_image, bool is_long);
    // The worker's body: the adjusted copy of `source`, or null when the run
    // was stopped or a tile could not be made.
    gfx::ImageRef adjust_in_tiles(const gfx::Image& source, const TileMaker& make_tile);
    // From the worker: hands `task` to the main thread, where it runs only
    // while this adjuster lives and `run` is still the current run.
    void post_for_run(unsigned run, std::function<void(ImageAdjuster&)> task);

    std::weak_ptr<ImageAdjusterDelegate> m_delegate;
    gfx::ImageRef m_image;
    gfx::ImageRef m_main_image;
    std::atomic<bool> m_is_background_thread_active{false};
    std::atomic<bool> m_need_cancel_background_thread{false};
    bool m_was_cancelled = false;
    bool m_has_changed = false;
    bool m_settings_have_changed = false;

    TileMaker m_tile_maker;
    std::shared_ptr<fnd::Thread> m_worker;
    // Main thread only: the number of the last run started, and of the run
    // whose reports are still wanted (0: none).
    unsigned m_last_run = 0;
    unsigned m_current_run = 0;
    // Set before a worker starts and kept while it runs: its run's number and
    // this adjuster, for its reports to the main thread.
    unsigned m_worker_run = 0;
    std::weak_ptr<ImageAdjuster> m_worker_self;
};
