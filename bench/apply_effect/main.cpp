// apply_effect: applies one catalogue entry, by name, to an image file and
// writes the result, printing the run's wall time.
//
//   apply_effect [options] "Effect Name" input.{jpg,png,...} output.{jpg,png}
//
// Options:
//   --preview            run as a preview (the engine's reduced grid of the
//                        640 x 480 preview area) instead of at full size
//   --quality-preview N  preview quality 0, 1 or 2 (the options setting; 2)
//   --param1 V           value of the effect's first parameter
//   --param2 V           value of the effect's second parameter
//   --center X,Y         effect centre, 0..1 from the left and from the top
//   --list               print every entry: index, name, category, parameters
//   --help               print the usage
//
// The input is loaded as the editor loads a photo (WorkingPhotoFile.h): a
// picture whose longer side reaches a computer's loading limit is refused from
// its header, before anything is decoded; the rest is turned upright and, when
// transparent, laid on white (PhotoBackground.h). Unlike the editor, which fits
// the working image to its working maximum, it runs at the stored size, so
// that a benchmark measures the picture it is given.
//
// The output is JPEG at quality 0.9 unless its name ends in ".png". Only the
// one entry is made, and nothing is loaded that its effect does not ask for,
// so that the program starts fast: it is compared, whole process against
// whole process, with other image tools (bench/compare_tools.sh). It runs in
// a private home of its own (unless $KESTROVA_HOME is set), so no saved
// parameter values or settings of the user take part, and it writes nothing
// there.

#include "PostProcess/PostProcessCatalogue.h"
#include "PostProcess/PostProcessGlobals.h"
#include "PostProcess/WorkingPhotoFile.h"

#include "foundation/FileManager.h"
#include "foundation/MemoryTuning.h"
#include "foundation/UserDefaults.h"
#include "foundation/Value.h"
#include "graphics/Image.h"
#include "graphics/ImageCodec.h"
#include "graphics/PhotoBackground.h"
#include "graphics/Resample.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

constexpr const char* kUsage =
    "usage: apply_effect [--preview] [--quality-preview N] [--param1 V] [--param2 V] [--center X,Y]\n"
    "                    \"Effect Name\" input output.{jpg,png}\n"
    "       apply_effect --list\n"
    "       apply_effect --help\n";

int usage(const char* message = nullptr)
{
    if (message)
        std::fprintf(stderr, "apply_effect: %s\n", message);
    std::fputs(kUsage, stderr);
    return 2;
}

int help()
{
    std::fputs(kUsage, stdout);
    std::fputs("\n"
               "Applies one catalogue entry to an image file and writes the result (JPEG at\n"
               "quality 0.9, or PNG when the output name ends in .png), printing the run's time.\n"
               "\n"
               "  --preview            run as a preview (the engine's reduced grid) instead of at full size\n"
               "  --quality-preview N  preview quality 0, 1 or 2 (default 2)\n"
               "  --param1 V           value of the effect's first parameter\n"
               "  --param2 V           value of the effect's second parameter\n"
               "  --center X,Y         effect centre, 0..1 from the left and from the top\n"
               "  --list               print every entry: index, name, category, parameters\n"
               "  --help               print this text\n"
               "\n",
               stdout);
    std::printf("The input is loaded as the editor loads a photo: one whose longer side reaches\n"
                "%d pixels (the editor's limit on a computer) is refused before it is decoded,\n"
                "one with an EXIF orientation is turned upright, and a transparent one is laid\n"
                "on white. Unlike the editor, which fits the picture to %d pixels, it works at\n"
                "the stored size.\n"
                "\n"
                "example: apply_effect --param1 0.5 \"Sepia\" photo.jpg sepia.jpg\n",
                kComputerLoadingLimit, kComputerWorkingMaximum);
    return 0;
}

std::optional<float> parseFloat(const char* text)
{
    char* end = nullptr;
    const float v = std::strtof(text, &end);
    if (end == text || *end != '\0')
        return std::nullopt;
    return v;
}

bool endsWith(std::string_view s, std::string_view tail)
{
    return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

// The result file. A plain write: a benchmark's output needs no flush to
// disk, which would cost more than some effects (the other tools it is
// compared with do not flush either).
fnd::Result<void> writeResult(const std::string& path, const gfx::Bitmap& bitmap)
{
    const bool png = endsWith(path, ".png") || endsWith(path, ".PNG");
    auto bytes = gfx::encodeImage(bitmap, png ? gfx::ImageType::PNG : gfx::ImageType::JPEG, 0.9f);
    if (!bytes.ok())
        return bytes.error();
    return fnd::FileManager::writeFile(path, bytes.value());
}

// The editor fits a photo to its working maximum; this program keeps the
// stored size, so that a benchmark measures the picture it is given.
constexpr int kStoredSize = std::numeric_limits<int>::max();

// A JPEG that needs no turning can be decoded into the engine as it is.
bool decodesStraightIntoEngine(const fnd::Data& bytes)
{
    if (gfx::detectImageType(bytes) != gfx::ImageType::JPEG)
        return false;
    const int orientation = gfx::readJPEGExifOrientation(bytes);
    return orientation == 0 || orientation == 1;
}

std::string describeParameter(PostProcessParameter* p)
{
    if (!p)
        return "-";
    char text[160];
    std::snprintf(text, sizeof text, "\"%s\" %g..%g (%g)", p->name().c_str(), p->min_value(), p->max_value(),
                  p->default_value());
    return text;
}

int listEntries()
{
    for (size_t k = 0; k < PostProcessCatalogue::rows().size(); ++k) {
        const PostProcessCatalogueRow& row = PostProcessCatalogue::rows()[k];
        auto made = PostProcessCatalogue::makeEffect(row, nullptr, int(k));
        if (!made.ok()) {
            std::printf("%3zu\t%.*s\t%.*s\t(%s)\n", k, int(row.name.size()), row.name.data(), int(row.category.size()),
                        row.category.data(), made.error().localizedDescription().c_str());
            continue;
        }
        PostProcess& effect = *made.value();
        std::printf("%3zu\t%s\t%s\t%s\t%s\n", k, effect.get_name().c_str(), effect.get_categorie().c_str(),
                    describeParameter(effect.param_1()).c_str(), describeParameter(effect.param_2()).c_str());
    }
    return 0;
}

// A private home for the run, removed at the end. Nothing may be written
// into it, or the user defaults would save it again at exit, after it is gone.
struct PrivateHome {
    std::string path;
    PrivateHome()
    {
        if (std::getenv("KESTROVA_HOME"))
            return;
        std::string pattern = (std::filesystem::temp_directory_path() / "apply_effect-XXXXXX").string();
        if (mkdtemp(pattern.data())) {
            path = pattern;
            setenv("KESTROVA_HOME", path.c_str(), 1);
        }
    }
    ~PrivateHome()
    {
        if (!path.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        }
    }
};

}  // namespace

int main(int argc, char** argv)
{
    const Clock::time_point processStart = Clock::now();
    fnd::keepPictureSizedBlocksForReuse();
    bool preview = false;
    int previewQuality = 2;
    std::optional<float> param1, param2;
    std::optional<gfx::Point> center;
    std::vector<std::string> positional;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        auto next = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        if (arg == "--list")
            return listEntries();
        if (arg == "--help" || arg == "-h")
            return help();
        if (arg == "--preview") {
            preview = true;
        } else if (arg == "--quality-preview") {
            const char* v = next();
            if (!v || std::string_view(v).find_first_not_of("012") != std::string_view::npos || !v[0])
                return usage("--quality-preview takes 0, 1 or 2");
            previewQuality = std::atoi(v);
        } else if (arg == "--param1" || arg == "--param2") {
            const char* v = next();
            const std::optional<float> value = v ? parseFloat(v) : std::nullopt;
            if (!value)
                return usage("a parameter takes a number");
            (arg == "--param1" ? param1 : param2) = value;
        } else if (arg == "--center") {
            const char* v = next();
            const std::string text = v ? v : "";
            const size_t comma = text.find(',');
            const auto x = comma == std::string::npos ? std::nullopt : parseFloat(text.substr(0, comma).c_str());
            const auto y = comma == std::string::npos ? std::nullopt : parseFloat(text.substr(comma + 1).c_str());
            if (!x || !y)
                return usage("--center takes X,Y");
            center = gfx::Point{*x, *y};
        } else if (arg.size() > 1 && arg[0] == '-' && arg != "-") {
            return usage(("unknown option " + std::string(arg)).c_str());
        } else {
            positional.emplace_back(arg);
        }
    }
    if (positional.size() != 3)
        return usage();
    const std::string& name = positional[0];
    const std::string& input = positional[1];
    const std::string& output = positional[2];

    const PostProcessCatalogueRow* row = PostProcessCatalogue::rowNamed(name);
    if (!row) {
        std::fprintf(stderr, "apply_effect: no effect named \"%s\" (see --list)\n", name.c_str());
        return 1;
    }
    const int index = int(row - PostProcessCatalogue::rows().data());
    auto made = PostProcessCatalogue::makeEffect(*row, nullptr, index);
    if (!made.ok()) {
        std::fprintf(stderr, "apply_effect: %s\n", made.error().localizedDescription().c_str());
        return 1;
    }
    const std::shared_ptr<PostProcess> effect = made.value();

    PrivateHome home;
    // The engine reads the preview quality in every run; a registered value
    // is never saved, so nothing is written and no autosave thread starts.
    // Only a home given in $KESTROVA_HOME can hold a saved setting that
    // differs; the option wins over it, stored there as the setting.
    fnd::UserDefaults& defaults = fnd::UserDefaults::standard();
    defaults.registerDefaults({{std::string(kPostProcessPreviewQualityKey), fnd::Value(int64_t(previewQuality))}});
    if (defaults.integerForKey(kPostProcessPreviewQualityKey) != previewQuality)
        defaults.setInteger(previewQuality, kPostProcessPreviewQualityKey);
    // Saved values are loaded first (none in the private home); the values
    // given here replace them. A preview loads them as the main screen does,
    // on entering the preview, after which they stay; a full apply needs no
    // preview stay (which would hold the effect's textures for later runs).
    if (preview)
        effect->on_preview_entered();
    else
        effect->loadParametrs();
    if (param1 || param2) {
        PostProcessParameter* p1 = effect->param_1();
        PostProcessParameter* p2 = effect->param_2();
        if ((param1 && !p1) || (param2 && !p2)) {
            std::fprintf(stderr, "apply_effect: \"%s\" has no %s parameter\n", name.c_str(),
                         (param1 && !p1) ? "first" : "second");
            return 1;
        }
        if (param1)
            p1->setValue(*param1);
        if (param2)
            p2->setValue(*param2);
    }
    if (center) {
        if (!effect->isCenterSupported())
            std::fprintf(stderr, "apply_effect: note: \"%s\" does not use the effect centre\n", name.c_str());
        effect->setEffectCenter(*center);
    }

    const Clock::time_point decodeStart = Clock::now();
    auto bytes = fnd::FileManager::readFile(input);
    if (!bytes.ok()) {
        std::fprintf(stderr, "apply_effect: %s: %s\n", input.c_str(), bytes.error().localizedDescription().c_str());
        return 1;
    }
    // Refused from the header at the editor's loading limit, before any
    // pixel is decoded (a few bytes can claim a huge picture).
    const auto info = gfx::readImageInfo(bytes.value());
    if (!info.ok()) {
        std::fprintf(stderr, "apply_effect: %s: %s\n", input.c_str(), info.error().localizedDescription().c_str());
        return 1;
    }
    if (const auto size = checkWorkingPhotoSize(info.value(), input, kComputerLoadingLimit); !size.ok()) {
        std::fprintf(stderr, "apply_effect: %s\n", size.error().localizedDescription().c_str());
        return 1;
    }
    // An upright JPEG (the usual case) is decoded straight into the engine's
    // current image; anything else is loaded as the main screen loads a
    // photo, at its stored size, laid on white, and copied in.
    const bool direct = !(preview && effect->has_custom_process_function()) && decodesStraightIntoEngine(bytes.value());
    gfx::ImageRef upright;
    int width = 0, height = 0;
    if (direct) {
        width = info.value().width;
        height = info.value().height;
        fnd::Result<void> decodedInto = fnd::Error::make("apply_effect", 1, "no memory for the picture");
        PostProcess::global_pre_init(width, height, [&](uint8_t* pixels, size_t bytesPerRow) {
            decodedInto = gfx::decodeJPEGInto(bytes.value(), pixels, bytesPerRow, width, height);
            return decodedInto.ok();
        });
        if (!decodedInto.ok()) {
            std::fprintf(stderr, "apply_effect: %s: %s\n", input.c_str(),
                         decodedInto.error().localizedDescription().c_str());
            return 1;
        }
    } else {
        auto loaded = loadWorkingPhoto(bytes.value(), input, kComputerLoadingLimit, kStoredSize);
        if (!loaded.ok()) {
            std::fprintf(stderr, "apply_effect: %s\n", loaded.error().localizedDescription().c_str());
            return 1;
        }
        upright = gfx::PhotoBackground::flattened(loaded.value());
        if (!upright) {
            std::fprintf(stderr, "apply_effect: %s: no memory to lay the picture on white\n", input.c_str());
            return 1;
        }
        width = upright->pixelWidth();
        height = upright->pixelHeight();
    }
    fnd::Data().swap(bytes.value());  // the file's bytes are done with
    const double decodeMs = msSince(decodeStart);

    // An effect that builds its whole image itself previews on a copy whose
    // longer side is fitted to 640 pixels, as the main screen hands it one.
    gfx::ImageRef runSource = upright;
    if (preview && effect->has_custom_process_function()) {
        const int side = PostProcess::get_custom_filter_preivew_resolution();
        if (width > side || height > side) {
            const int fw = width >= height ? side : std::max(1, width * side / height);
            const int fh = width >= height ? std::max(1, height * side / width) : side;
            if (gfx::BitmapRef fitted = gfx::resampleArea(*upright->bitmap(), fw, fh))
                runSource = gfx::Image::make(fitted);
        }
    }

    const Clock::time_point runStart = Clock::now();
    const PostProcessRunOutcome outcome = direct ? PostProcessCatalogue::runOnCurrentImage(effect, preview)
                                                 : PostProcessCatalogue::run(effect, runSource, preview);
    const double runMs = msSince(runStart);
    if (!outcome.image) {
        std::fprintf(stderr, "apply_effect: %s: \"%s\" made no result: %s\n", input.c_str(), name.c_str(),
                     outcome.failure.c_str());
        return 1;
    }

    const Clock::time_point encodeStart = Clock::now();
    const auto written = writeResult(output, *outcome.image->bitmap());
    if (!written.ok()) {
        std::fprintf(stderr, "apply_effect: %s: %s\n", output.c_str(), written.error().localizedDescription().c_str());
        return 1;
    }
    const double encodeMs = msSince(encodeStart);

    std::printf("%s: %s %dx%d -> %dx%d\n", name.c_str(), preview ? "preview" : "full", width, height,
                outcome.image->pixelWidth(), outcome.image->pixelHeight());
    std::printf("run %.2f ms (decode %.2f ms, encode %.2f ms, whole process %.2f ms)\n", runMs, decodeMs, encodeMs,
                msSince(processStart));
    return 0;
}
