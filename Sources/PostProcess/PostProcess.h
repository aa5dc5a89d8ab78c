#pragma once

#include "PostProcess/Additional/RandomSequence.h"
#include "PostProcess/PostProcessGlobals.h"
#include "PostProcess/PostProcessParameter.h"

#include "foundation/RecursiveLock.h"
#include "graphics/Geometry.h"
#include "graphics/Image.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace fnd {
class Thread;
}

class PostProcess;

// Notifications of a run. "progressChanged" carries the percent as "%f" text
// (its object value); "EndProcess" has the effect as object and is delivered
// on the main thread; "ProcessCancelled" is posted on the worker, object nil.
inline constexpr std::string_view kPostProcessProgressChangedNotification = "progressChanged";
inline constexpr std::string_view kPostProcessEndProcessNotification = "EndProcess";
inline constexpr std::string_view kPostProcessProcessCancelledNotification = "ProcessCancelled";
// User object of "EndProcess" (a gfx::Image, read with
// userObject<const gfx::Image>): the whole image an effect with its own
// process function made.
inline constexpr std::string_view kPostProcessResultImageKey = "ResultImage";
// User info of "EndProcess" when the run produced nothing: YES under this key
// (and a short reason under the next). The engine could not be initialised
// from the source, a buffer could not be allocated, the new image could not
// be installed, or an effect's own process function returned no image. The
// current image is then unchanged and there is no result to show.
inline constexpr std::string_view kPostProcessFailedKey = "ProcessFailed";
inline constexpr std::string_view kPostProcessFailureReasonKey = "ProcessFailureReason";

// The format of an effect's saved parameter values, stored beside them under
// "<name>PostProcessParamVersion" (blanks as "_"). Values saved before the
// format had a version carry none and read as version 0, which means what
// version 1 means. Raise it when the meaning of saved values changes, and
// bring the older ones over in PostProcess::migrateSavedParameters.
inline constexpr int kPostProcessSavedParametersVersion = 1;

// The integer user default of the options screen that picks the preview
// quality (0, 1, anything else; absent reads as 0).
inline constexpr std::string_view kPostProcessPreviewQualityKey = "preview_option_quality";

// What an effect needs of the main view controller that owns it. The main
// controller implements it; it owns the effects, so it outlives them and an
// effect holds it by a plain pointer.
class PostProcessOwner {
public:
    virtual ~PostProcessOwner() = default;
    // Stores the effect's favourite flag (called after on_add_to_fav flipped it).
    virtual void save_favorite(PostProcess* effect) = 0;
};

// The abstract effect. Its class functions own the process-wide current
// image and preview grid (PostProcessGlobals.h); an instance runs its effect
// once per process(), on a worker thread, over every pixel through
// process_pixel, or through custom_process_function for an effect that
// builds a whole image itself.
//
// A run holds the effect's lock from before the engine is initialised to the
// end. Use cancelProcessThread to stop a worker: it waits until the worker
// has left, after which global_clean and the next run are safe.
class PostProcess {
public:
    // Owner: the main view controller (may be null); index: the catalogue position.
    PostProcess(PostProcessOwner* owner, int index);
    virtual ~PostProcess();
    PostProcess(const PostProcess&) = delete;
    PostProcess& operator=(const PostProcess&) = delete;

    // ---- identity and description
    virtual bool isCenterSupported() const { return false; }
    // The effect centre in pixels of the current image (whole parts).
    gfx::Point newEffectCenter() const;
    fnd::RecursiveLock& lock() { return *m_pp_lock; }
    int get_index() const { return m_idx; }
    // The effect's name, which is its identity for saved parameters,
    // thumbnails, favourites, hide and order settings and presets.
    virtual std::string get_name() const { return "Noname"; }
    std::string identifier() const { return m_identifier.empty() ? get_name() : m_identifier; }
    void setIdentifier(std::string identifier) { m_identifier = std::move(identifier); }
    virtual std::string get_display_name() const { return get_name(); }
    virtual std::string get_categorie() const { return "Uncategorized"; }
    virtual float minimal_preview_size() const { return 280.0f; }
    virtual bool isCanDifferResult() const { return false; }
    virtual bool this_filter_is_simply_color_modify() const { return false; }
    virtual bool preview_needs_frame() const { return true; }
    virtual bool preview_view_needs_frame() const { return true; }
    // Whether each pixel of the result lies over the same pixel of the photo,
    // as a painted mask needs to limit the effect; false for an effect that
    // reshapes the picture (a frame around a reduced photo).
    virtual bool keeps_photo_geometry() const { return true; }
    void set_type(int type) { m_type = type; }
    // Scale of line widths for the sketch effects.
    float getEdgesScale() const { return float(m_width) / 1600.0f; }

    // ---- what an effect class overrides
    // The result for pixel (x, y) of the current image (full-image
    // coordinates, also in a preview run). Base: the pixel with every channel
    // doubled; (0, 0, 0) outside the image.
    virtual RGBTriple process_pixel(int x, int y, int pass);
    // The results for pixels (x + i * step_x, y), i < count, into out. Base:
    // process_pixel for each; effects override it with an inlined body where
    // the call per pixel costs more than the pixel.
    virtual void process_span(int x, int y, int count, int pass, RGBTriple* out);
    // True when process_pixel reads only (x, y) and state made before the
    // first pixel, writes nothing, and after_pass does nothing: the run may
    // then compute bands of columns on several threads, in any order, with
    // the same bytes as one thread walking column by column. Effects that
    // keep scratch state or draw random numbers leave it false.
    virtual bool pixels_are_independent() const { return false; }
    // For such an effect whose stored byte of each channel depends on
    // nothing but that channel's byte in the source, through one table for
    // all three: the table of stored bytes (entry b is what
    // PostProcessStorePixel stores for a source byte b); null otherwise.
    // The run then writes bytes from it without the float result in between
    // (the same bytes, a fraction of the work).
    virtual const std::array<uint8_t, 256>* stored_channel_bytes() const { return nullptr; }
    // Effects whose pixels draw random numbers in the column loop's order can
    // still spread the rest of their work: such an effect says how many
    // values a pixel keeps from its draws (at most kMaxPixelValues; 0 when
    // it cannot separate them), draws them in draw_pixel_values (through
    // draw_random) and computes the pixel from them in
    // process_pixel_from_values, which reads nothing else that changes (and
    // after_pass does nothing). The
    // engine then draws a stretch of columns in the loop's order on one
    // thread and computes its pixels on all: every pixel gets the draws it
    // gets in the column loop. Its process_pixel must be exactly the two
    // steps in a row.
    static constexpr int kMaxPixelValues = 16;
    virtual int random_values_per_pixel() const { return 0; }
    // Base: the pixel's values are its draws, as they come.
    virtual void draw_pixel_values(int32_t* values);
    // True when draw_pixel_values is the base one: every pixel then takes
    // the same number of draws, so where each column's draws start in the
    // sequence is known in advance, and the engine draws the columns on all
    // threads too (each from its own copy of the generator, skipped ahead).
    virtual bool pixel_values_are_draws() const { return false; }
    virtual RGBTriple process_pixel_from_values(int x, int y, const int32_t* /*values*/)
    {
        return process_pixel(x, y, 0);
    }
    // The same for the pixels (x + i * step_x, y), i < count, whose values
    // lie `stride` apart from `values`, into out. Base:
    // process_pixel_from_values for each.
    virtual void process_span_from_values(int x, int y, int count, const int32_t* values, size_t stride,
                                          RGBTriple* out);
    // Once per per-pixel run, after the engine is ready, before the first pixel.
    virtual void prepare_for_process() {}
    virtual void before_pass(int /*pass*/) {}
    virtual void after_pass(int /*pass*/) {}
    // Once after the last column, also after a cancellation.
    virtual void process_ended() {}
    // The next value of the C library's random() sequence (rand() draws from
    // the same generator), for effects whose pixels draw random numbers:
    // during a column-by-column run from the run's private copy of the
    // generator (RandomSequence: no lock per draw), else random() itself.
    long draw_random() { return m_random ? m_random->next() : random(); }
    virtual bool has_custom_process_function() const { return false; }
    // The whole result image (null when it cannot be made); only called when
    // has_custom_process_function. m_img is the source.
    virtual gfx::ImageRef custom_process_function() { return nullptr; }
    virtual void tmp_process() {}

    // ---- histogram operations (PostProcessHistogram.cpp); nothing in the
    // editor calls them yet.
    // Counts the rounded luminance 0.3 R + 0.59 G + 0.11 B of every pixel of
    // the image into g_histogram_table (cleared first).
    void build_histogram_table(const gfx::ImageRef& image);
    // The first luminance from 0 upward / from 255 downward counted more
    // than 10 times; 0 when there is none.
    int get_histogramm_auto_low() const;
    int get_histogramm_auto_high() const;
    // Stretches the luminance range low..high of a width x height buffer of
    // the engine's layout to 0..255, scaling R, G and B of each pixel alike.
    void adjust_image_histogramm(uint8_t* data, int width, int height, int low, int high) const;
    // An image over a caller's buffer of width x height pixels of 4 bytes
    // in `layout`, rows packed. With releaseDataBuffer the image takes the
    // buffer (data is left empty) and frees it when the image goes;
    // otherwise the buffer stays the caller's, who keeps it alive and
    // unchanged while the image lives. Null, the buffer left with the
    // caller, for an invalid size or no buffer.
    static gfx::ImageRef create_uiimage_from_data(std::unique_ptr<uint8_t[]>& data, int width, int height,
                                                  gfx::AlphaInfo layout, bool releaseDataBuffer);

    // ---- running
    // Replaces the source image (under the lock). Only the first run after
    // global_clean reads it; later runs read the current image.
    void prepare(gfx::ImageRef image);
    // Drops a source that was prepared but not run (under the lock).
    void freeMemory();
    void set_preview_mode(bool preview) { m_preview_mode = preview; }
    bool isPreviewMode() const { return m_preview_mode; }
    void set_silent_mode(bool silent) { m_silent_mode = silent; }
    int get_complete_precent() const { return m_precent; }
    // Posts "progressChanged" with "%f" of m_precent on the main thread, unless silent.
    void call_progress_callback();
    void pre_init();
    void post_clean();
    // The worker-thread body: one run of the effect.
    void process();

    // Starts a worker thread whose body is effect->process(); the thread
    // keeps the effect alive until it ends.
    static std::shared_ptr<fnd::Thread> startProcessThread(std::shared_ptr<PostProcess> effect,
                                                           std::string name = "PostProcess");
    // Cancels a worker and waits until it has ended (a no-op for null). After
    // it returns no run touches the engine's buffers, so global_clean,
    // updateContextForPreviewData and the next run are safe.
    static void cancelProcessThread(const std::shared_ptr<fnd::Thread>& thread);

    // ---- parameters, centre, thumbnail, favourite, hide and order
    // The effect's parameters as data: its class's constexpr table (of its
    // variant, for a class of several). Base: none.
    virtual PostProcessParameterTable parameter_table() const { return {}; }
    // The parameters of parameter_table(), made on the first call (after
    // set_type); null for an absent one.
    PostProcessParameter* param_1() { return madeParameter(m_param_1, parameter_table().first); }
    PostProcessParameter* param_2() { return madeParameter(m_param_2, parameter_table().second); }
    // Saved value keys: the name, then "PostProcessParam_1" / "_2", blanks as "_".
    std::string parameterKey(int n) const;
    // The key of the saved values' format version: the name, then
    // "PostProcessParamVersion", blanks as "_".
    std::string parameterVersionKey() const;
    // Reads saved values (an older format migrated first, then clamped into
    // each parameter's range).
    void loadParametrs();
    // Stores the values with the format version and synchronizes the user defaults.
    void saveParametrs();
    // Removes the saved values and sets the defaults (no synchronize).
    void resetParametrs();
    // The first call loads the saved values; later calls do nothing.
    virtual void on_preview_entered();
    virtual void on_preview_exit() {}
    bool parametersLoaded() const { return m_parametrs_is_loaded; }

    gfx::Point effectCenter() const { return m_effectCenter; }
    void setEffectCenter(gfx::Point center) { m_effectCenter = center; }

    std::string get_preview_image_file_name() const;
    virtual bool has_custom_preview_file() const { return false; }
    virtual std::string custom_preview_file() const { return {}; }
    // The thumbnail "<file name>.jpg" of the bundle, or null (logged "no preview: ...").
    gfx::ImageRef get_preview_image() const;

    // The user default of the favourite flag: the name, then "_fav", blanks as "_".
    std::string favoriteKey() const;
    bool favorite() const { return m_favorite; }
    void set_fav(bool favorite) { m_favorite = favorite; }
    // Flips the flag and has the owner store it.
    void on_add_to_fav();

    bool isHidden() const;
    void setHidden(bool hidden);
    unsigned weightInCategory() const;
    void setWeightInCategory(unsigned weight);
    unsigned weight() const;
    void setWeight(unsigned weight);

    // ---- the process-wide engine
    // A new image of the preview buffer (preview and one exists) or of the
    // current image; null when that buffer does not exist.
    static gfx::ImageRef resultImageFromCurrentDataIsPreview(bool preview);
    // Makes `data` (g_width x g_height pixels) the current image. The new
    // state is built first and swapped in at once: on failure (null data, no
    // engine, no context) the old state stays, `data` is freed, NO.
    static bool updateContextForData(std::unique_ptr<uint8_t[]> data);
    // The preview grid becomes the current image; there is no preview buffer
    // afterwards until global_clean and the next global_pre_init. NO (and
    // nothing changed) when there is no preview buffer.
    static bool updateContextForPreviewData();
    // The preview scale factor: screen scale x quality factor x (0.75 above a
    // screen scale of 1.5).
    static float GetScreenScale();
    // The screen scale GetScreenScale starts from (1 until the UI layer sets
    // the screen's scale). Values that are not positive numbers count as 1.
    static void setScreenScale(float scale);
    static float screenScale();
    // Makes the current image and the preview buffer from `image` when they do
    // not exist yet. NO (nothing changed) when no bitmap can be made.
    static bool global_pre_init(const gfx::ImageRef& image);
    // The same for a width x height picture that `fill` writes straight into
    // the current image's buffer (A, R, G, B bytes, rows bytesPerRow apart),
    // as a decoder does; no copy of the picture is made. NO (nothing changed)
    // when the engine already has an image, for a bad size, when memory is
    // short, or when fill returns NO.
    static bool global_pre_init(int width, int height,
                                const std::function<bool(uint8_t* pixels, size_t bytesPerRow)>& fill);
    // The current image as an image of its own, without a copy: the engine
    // gives its buffer up (it is then empty, as after global_clean) and the
    // buffer returns to the pool when the image's last user lets it go. Null
    // when there is no current image. Not while a run is going.
    static gfx::ImageRef takeCurrentImage();
    // Frees the current image and the preview buffer; the next run reads its
    // source again.
    static void global_clean();
    static int get_custom_filter_preivew_resolution() { return 640; }
    // Runs every effect column by column on one thread, as the reference
    // order (the differential test compares the two ways of running).
    static void setSerialReferenceRuns(bool serial);

protected:
    // Brings saved values of an older format (savedVersion below
    // kPostProcessSavedParametersVersion, 0 for values saved without one) to
    // today's meaning; a value that was not saved is empty and may stay so.
    // Runs before the values are clamped into range. Base: versions 0 and 1
    // mean the same, nothing to do.
    virtual void migrateSavedParameters(int /*savedVersion*/, std::optional<float>& /*value1*/,
                                        std::optional<float>& /*value2*/) const
    {
    }

    // The run's posting helpers.
    void postEndProcess(const gfx::ImageRef& resultImage, std::string_view failure);
    void postProcessCancelled();

    int step_x = 1;
    int step_y = 1;
    uint8_t* p_preview_buf = nullptr;  // the engine's preview buffer during a preview run
    int preview_w = 0;
    int preview_h = 0;
    // The main view controller; it owns the effect and so outlives it.
    PostProcessOwner* m_owner;
    gfx::ImageRef m_img;
    int m_precent = 0;
    int m_prev_precent = -1;
    int m_width = 0;
    int m_height = 0;
    int m_idx;
    int m_type = 0;
    bool m_favorite = false;
    bool m_silent_mode = false;
    bool m_preview_mode = false;
    bool m_parametrs_is_loaded = false;
    gfx::Point m_effectCenter{0.5f, 0.5f};
    std::string m_identifier;
    std::unique_ptr<PostProcessParameter> m_param_1;
    std::unique_ptr<PostProcessParameter> m_param_2;
    // Made with the effect, so no thread can ever see it half-made.
    std::unique_ptr<fnd::RecursiveLock> m_pp_lock;

private:
    static PostProcessParameter* madeParameter(std::unique_ptr<PostProcessParameter>& slot,
                                               const PostProcessParameterDefinition& definition)
    {
        if (!slot && definition.exists())
            slot = std::make_unique<PostProcessParameter>(definition);
        return slot.get();
    }
    // The run's copy of the C library's generator while a column-by-column
    // loop runs; null otherwise.
    RandomSequence* m_random = nullptr;
    void processPixels();
    void processCustom();
    // The per-pixel loop: bands, drawn columns or the column loop as the
    // effect allows; false when it stopped for a cancel.
    bool runPixelLoop(fnd::Thread& thread, uint8_t* fullBuffer);
    // The design's column loop on this thread, the reference order; the
    // effect's draws come from `sequence`.
    bool runColumns(fnd::Thread& thread, uint8_t* fullBuffer, RandomSequence& sequence);
    // The cells of a run's output: every column and row at full size (into
    // fullBuffer), the grid in a preview (into the preview buffer).
    struct OutputCells {
        int x = 0;
        int y = 0;
        uint8_t* out = nullptr;
        size_t row = 0;  // bytes
        uint8_t* at(int cx, int cy) const { return out + size_t(cy) * row + size_t(cx) * 4u; }
    };
    OutputCells outputCells(uint8_t* fullBuffer) const;
    // The same result computed in bands of columns on the engine's workers.
    bool runPixelBands(fnd::Thread& thread, uint8_t* fullBuffer);
    // The loop of an effect with random_values_per_pixel: stretches of
    // columns drawn in order on one thread, each while the others compute
    // the stretch before it row by row. After a cancel the sequence has
    // moved on by the stretch drawn ahead as well.
    bool runDrawnColumns(fnd::Thread& thread, uint8_t* fullBuffer);
    // The loop of an effect whose pixel values are its draws: bands of
    // columns, each drawn from a copy of `sequence` skipped to the band's
    // place, then computed row by row, on all threads; `sequence` then
    // skips the columns drawn.
    bool runDrawnBands(fnd::Thread& thread, uint8_t* fullBuffer, AdditiveFeedbackGenerator& sequence);
    // Computes row cy of the `count` output columns from `first` (at most a
    // band's width) from their values, the first column's at `values`, the
    // next `stride` further, and stores it.
    void storeDrawnRow(const OutputCells& cells, int first, int count, int cy, const int32_t* values, size_t stride);
    // Posts the percent of pixel (x, y) when it is above the last one posted.
    void advanceProgress(int x, int y);
    // Posts the progress the column loop posts for columns [x0, x1).
    void postProgressForColumns(int x0, int x1);
};
