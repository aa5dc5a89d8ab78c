#pragma once

#include "PostProcess/PostProcess.h"
#include "PostProcess/PostProcesses/ImageFilterBlendMode.h"

#include "foundation/Error.h"

#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class PP_SuperFilter;

// The effect catalogue: the fixed, ordered list of the effects the user can
// pick, plus the adjust filter that stands beside it. Names and
// categories are the user's vocabulary and the keys under which favourites,
// saved parameters, thumbnails, hide and order settings and presets are
// stored, so neither the order nor a single name may change.
//
// The list is kept as data (one row per entry, PostProcessCatalogue::rows)
// and a factory that makes a row's effect through its class. The rows are
// the one count of the entries: whatever needs the number (tests, tools,
// the thumbnails' names) takes it from rows(). Building reads
// no resource: every texture, overlay and parameter is made by the effect
// when it first runs or is previewed.

// The kind of a row.
enum class PostProcessCatalogueForm {
    Plain,    // a single-variant class
    Variant,  // a class of several variants, then set_type(variant)
    Texture,  // PP_ImageFilter with its name, texture file, blend mode and category
    Frame,    // PP_OV_Frame, then setup_name(name, category, gallery, frame)
};

struct PostProcessCatalogueRow;
// Makes the effect of `row` with catalogue index `index` for `owner`.
using PostProcessCreator = std::shared_ptr<PostProcess> (*)(const PostProcessCatalogueRow& row, PostProcessOwner* owner,
                                                            int index);

struct PostProcessCatalogueRow {
    PostProcessCreator create = nullptr;  // the class's creator, named by type, not by string
    PostProcessCatalogueForm form = PostProcessCatalogueForm::Plain;
    int variant = -1;           // the set_type value; -1 for single-variant, texture and frame rows
    std::string_view name;      // get_name of the made effect
    std::string_view category;  // get_categorie of the made effect
    std::string_view texture;   // texture rows: the bundle file
    ImageFilterBlendMode blendMode = ImageFilterBlendMode::Unchanged;  // texture rows
    int gallery = 0;                                                   // frame rows
    int frame = 0;                                                     // frame rows
    std::string_view identifier;                                       // optional; nothing reads it
};

// The error domain of the factory (a row without a creator, which the table
// never has).
inline constexpr std::string_view kPostProcessCatalogueErrorDomain = "PostProcessCatalogue";

// The outcome of one run of an effect made by PostProcessCatalogue::run.
struct PostProcessRunOutcome {
    // The result: a copy of the new current image (full run), of the preview
    // grid (preview run), or the image the effect built itself (custom path).
    // Null when the run made no result.
    gfx::ImageRef image;
    bool customPath = false;
    // Why there is no result ("ProcessFailed" of the run's "EndProcess"), or
    // "cancelled"; empty on success.
    std::string failure;
};

class PostProcessCatalogue {
public:
    static constexpr std::string_view kSuperFilterName = "Super Filter";
    static constexpr std::string_view kSuperFilterCategory = "Super";

    // The rows in catalogue order: row k is the entry with index k.
    static std::span<const PostProcessCatalogueRow> rows();
    // The row named `name`, or null.
    static const PostProcessCatalogueRow* rowNamed(std::string_view name);
    // The thumbnail files of the entries that are not frames (the frames
    // bring their own, "f<frame>_g<gallery>_preview.jpg"): get_name with
    // every blank as "_", then ".jpg"; in catalogue order. The one list of
    // them: make_thumbnails makes these files and the resource tests read it.
    static std::vector<std::string> effectThumbnailFileNames();
    // The categories in the order of their first entry.
    static std::vector<std::string> categories();

    // Makes the effect of `row` with catalogue index `index` for `owner`
    // (may be null). Reads no resource.
    static fnd::Result<std::shared_ptr<PostProcess>> makeEffect(const PostProcessCatalogueRow& row,
                                                                PostProcessOwner* owner, int index);
    // The adjust filter: no owner, index 0.
    static std::shared_ptr<PP_SuperFilter> makeSuperFilter();

    // Runs `effect` once on `source`, as the main screen does, and waits for
    // it: the engine starts from `source` (global_clean first), the run goes
    // on a worker thread, and its "EndProcess" is delivered through the main
    // run loop. The run is silent unless `silent` is false; a preview run is bracketed by
    // on_preview_entered and on_preview_exit (call on_preview_entered
    // yourself first to set parameter values that the saved ones must not
    // replace). The engine keeps the run's current image afterwards. Main
    // thread only; for the tools, the benchmarks and the tests.
    static PostProcessRunOutcome run(const std::shared_ptr<PostProcess>& effect, const gfx::ImageRef& source,
                                     bool preview, bool silent = true);
    // The same from the engine's current image as it stands (loaded with
    // PostProcess::global_pre_init), for a tool that decoded its photo
    // straight into the engine. A full run's result is the new current image
    // itself, taken out of the engine without a copy (the engine is empty
    // afterwards); other results are as run's.
    static PostProcessRunOutcome runOnCurrentImage(const std::shared_ptr<PostProcess>& effect, bool preview,
                                                   bool silent = true);

    // Builds the list for `owner` (the main view controller, or null) and
    // the adjust filter beside it.
    static fnd::Result<PostProcessCatalogue> build(PostProcessOwner* owner);

    // Entry k has get_index() == k.
    const std::vector<std::shared_ptr<PostProcess>>& effects() const { return m_pp; }
    size_t size() const { return m_pp.size(); }
    const std::shared_ptr<PostProcess>& operator[](size_t k) const { return m_pp[k]; }
    // The entry named `name`, or null (the adjust filter is not in the list).
    std::shared_ptr<PostProcess> effectNamed(std::string_view name) const;
    const std::shared_ptr<PP_SuperFilter>& superFilter() const { return m_super_filter; }

private:
    static PostProcessRunOutcome runPrepared(const std::shared_ptr<PostProcess>& effect, bool preview, bool silent,
                                             bool takeResult);
    PostProcessCatalogue() = default;

    std::vector<std::shared_ptr<PostProcess>> m_pp;
    std::shared_ptr<PP_SuperFilter> m_super_filter;
};
