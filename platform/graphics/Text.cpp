#include "graphics/Text.h"

#include "graphics/ImageContext.h"

#include "foundation/Log.h"

#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <mutex>

namespace gfx {

namespace {

constexpr const char* kFamily = "Liberation Sans";

struct Face {
    const char* file;
    const char* style;
};
constexpr Face kFaces[] = {
    {"LiberationSans-Regular.ttf", "Regular"},
    {"LiberationSans-Bold.ttf", "Bold"},
    {"LiberationSans-Italic.ttf", "Italic"},
    {"LiberationSans-BoldItalic.ttf", "Bold Italic"},
};

// The file of one face: the Debian package's folders first (the newer
// Liberation 2 fonts preferred), then wherever the system's font
// configuration finds that face of the family.
std::string findFace(const Face& face)
{
    for (const char* dir : {"/usr/share/fonts/truetype/liberation2/", "/usr/share/fonts/truetype/liberation/"}) {
        std::error_code ec;
        const std::string path = std::string(dir) + face.file;
        if (std::filesystem::is_regular_file(path, ec))
            return path;
    }
    std::string found;
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(kFamily));
    FcPatternAddString(pattern, FC_STYLE, reinterpret_cast<const FcChar8*>(face.style));
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result;
    if (FcPattern* match = FcFontMatch(nullptr, pattern, &result)) {
        FcChar8* family = nullptr;
        FcChar8* file = nullptr;
        if (FcPatternGetString(match, FC_FAMILY, 0, &family) == FcResultMatch &&
            FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch &&
            std::string(reinterpret_cast<const char*>(family)) == kFamily)
            found = reinterpret_cast<const char*>(file);
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    return found;
}

struct TextEngine {
    std::mutex lock;
    PangoFontMap* fontMap = nullptr;
    PangoContext* context = nullptr;
    std::vector<std::string> files;

    TextEngine()
    {
        FcConfig* config = FcConfigCreate();
        for (const Face& face : kFaces) {
            const std::string path = findFace(face);
            if (!path.empty() && FcConfigAppFontAddFile(config, reinterpret_cast<const FcChar8*>(path.c_str())))
                files.push_back(path);
        }
        if (files.empty())
            fnd::log("text: no Liberation Sans font files found; text will not be drawn (install fonts-liberation2)");
        fontMap = pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT);
        pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(fontMap), config);
        FcConfigDestroy(config);  // the font map holds its own reference
        context = pango_font_map_create_context(fontMap);
        cairo_font_options_t* options = cairo_font_options_create();
        cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
        cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
        cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
        pango_cairo_context_set_font_options(context, options);
        cairo_font_options_destroy(options);
        pango_cairo_context_set_resolution(context, 72);
        pango_context_set_round_glyph_positions(context, FALSE);
        pango_context_set_base_dir(context, PANGO_DIRECTION_LTR);
        pango_context_set_language(context, pango_language_from_string("en"));
    }
};

TextEngine& engine()
{
    // Lives for the process: threads may still measure text while the
    // process exits, so the Pango objects are never torn down.
    static TextEngine* e = new TextEngine;
    return *e;
}

PangoFontDescription* describe(const Font& font)
{
    PangoFontDescription* d = pango_font_description_new();
    pango_font_description_set_family(d, kFamily);
    pango_font_description_set_weight(d, font.isBold() ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_font_description_set_style(d, font.isItalic() ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    const double size = font.size > 0 && std::isfinite(font.size) ? font.size : 12.0;
    pango_font_description_set_absolute_size(d, std::min(size, 10000.0) * PANGO_SCALE);
    return d;
}

struct Metrics {
    double ascent, descent;
};

Metrics metricsLocked(TextEngine& e, const Font& font)
{
    PangoFontDescription* d = describe(font);
    PangoFontMetrics* m = pango_context_get_metrics(e.context, d, nullptr);
    const Metrics out{double(pango_font_metrics_get_ascent(m)) / PANGO_SCALE,
                      double(pango_font_metrics_get_descent(m)) / PANGO_SCALE};
    pango_font_metrics_unref(m);
    pango_font_description_free(d);
    return out;
}

constexpr double kUnlimited = std::numeric_limits<double>::infinity();

struct Line {
    PangoLayoutLine* line;
    double top, height, width, baseline;  // relative to the layout's top
};

// A laid-out text; holds the engine lock for its lifetime.
struct Laid {
    std::unique_lock<std::mutex> guard;
    PangoLayout* layout = nullptr;
    std::vector<Line> lines;  // the visible ones
    double width = 0, height = 0;
    bool clip = false;
    double boxWidth = kUnlimited;

    ~Laid()
    {
        if (layout)
            g_object_unref(layout);
    }
};

void layOut(Laid& out, std::string_view text, const Font& font, double width, double height, LineBreakMode mode)
{
    TextEngine& e = engine();
    out.guard = std::unique_lock(e.lock);
    out.layout = pango_layout_new(e.context);
    pango_layout_set_auto_dir(out.layout, FALSE);
    pango_layout_set_text(out.layout, text.data(), int(std::min<size_t>(text.size(), INT32_MAX)));
    PangoFontDescription* d = describe(font);
    pango_layout_set_font_description(out.layout, d);
    pango_font_description_free(d);

    const bool limitedWidth = std::isfinite(width) && width >= 0;
    out.boxWidth = limitedWidth ? width : kUnlimited;
    switch (mode) {
    case LineBreakMode::WordWrap:
    case LineBreakMode::CharacterWrap:
        if (limitedWidth) {
            pango_layout_set_width(out.layout, int(std::min(width, 1e6) * PANGO_SCALE));
            pango_layout_set_wrap(out.layout, mode == LineBreakMode::WordWrap ? PANGO_WRAP_WORD_CHAR : PANGO_WRAP_CHAR);
        }
        break;
    case LineBreakMode::Clip: out.clip = limitedWidth; break;
    case LineBreakMode::HeadTruncation:
    case LineBreakMode::TailTruncation:
    case LineBreakMode::MiddleTruncation:
        if (limitedWidth) {
            pango_layout_set_width(out.layout, int(std::min(width, 1e6) * PANGO_SCALE));
            pango_layout_set_height(out.layout, -1);  // one line per paragraph
            pango_layout_set_ellipsize(out.layout,
                                       mode == LineBreakMode::HeadTruncation         ? PANGO_ELLIPSIZE_START
                                           : mode == LineBreakMode::MiddleTruncation ? PANGO_ELLIPSIZE_MIDDLE
                                                                                     : PANGO_ELLIPSIZE_END);
        }
        break;
    }
    if (text.empty())
        return;

    PangoLayoutIter* it = pango_layout_get_iter(out.layout);
    do {
        PangoRectangle logical;
        pango_layout_iter_get_line_extents(it, nullptr, &logical);
        Line line;
        line.line = pango_layout_iter_get_line_readonly(it);
        line.top = double(logical.y) / PANGO_SCALE;
        line.height = double(logical.height) / PANGO_SCALE;
        line.width = double(logical.width) / PANGO_SCALE;
        line.baseline = double(pango_layout_iter_get_baseline(it)) / PANGO_SCALE;
        // As many whole lines as fit the height, at least one.
        if (!out.lines.empty() && std::isfinite(height) && line.top + line.height > height + 1e-3)
            break;
        out.lines.push_back(line);
    } while (pango_layout_iter_next_line(it));
    pango_layout_iter_free(it);

    for (const Line& l : out.lines) {
        out.width = std::max(out.width, l.width);
        out.height = l.top + l.height;
    }
    if (limitedWidth)
        out.width = std::min(out.width, width);
}

Size roundedSize(const Laid& l) { return {Float(std::ceil(l.width - 1e-4)), Float(std::ceil(l.height - 1e-4))}; }

Size draw(BitmapContext& ctx, std::string_view text, const Rect& rect, const Font& font, LineBreakMode mode,
          TextAlignment alignment, bool limitedWidth)
{
    Laid laid;
    layOut(laid, text, font, limitedWidth ? rect.size.width : kUnlimited, rect.size.height, mode);
    if (laid.lines.empty())
        return {0, 0};
    const AffineTransform toDevice = ctx.userToDevice();
    if (!toDevice.isInvertible())
        return roundedSize(laid);
    const double factor = alignment == TextAlignment::Center ? 0.5 : alignment == TextAlignment::Right ? 1.0 : 0.0;
    // Glyphs may reach beyond their logical boxes (italics, accents): a
    // margin of one line height around the text covers them.
    const double margin = laid.lines.front().height;
    const double boxW = limitedWidth ? rect.size.width : laid.width;
    const Rect userBox(Float(rect.origin.x - margin), Float(rect.origin.y - margin), Float(boxW + 2 * margin),
                       Float(laid.height + 2 * margin));
    const Color color = ctx.fillColor();
    const float alpha = color.a * ctx.alpha();
    const BlendMode blend = ctx.blendMode();
    ctx.drawWithCairo(toDevice.apply(userBox), false, [&](cairo_t* cr) {
        const cairo_matrix_t m{toDevice.a, toDevice.b, toDevice.c, toDevice.d, toDevice.tx, toDevice.ty};
        cairo_set_matrix(cr, &m);
        if (laid.clip) {
            cairo_rectangle(cr, rect.origin.x, rect.origin.y, rect.size.width, rect.size.height);
            cairo_clip(cr);
        }
        cairo_set_operator(cr,
                           blend == BlendMode::Clear      ? CAIRO_OPERATOR_CLEAR
                               : blend == BlendMode::Copy ? CAIRO_OPERATOR_SOURCE
                                                          : CAIRO_OPERATOR_OVER);
        cairo_set_source_rgba(cr, color.r, color.g, color.b, alpha);
        for (const Line& l : laid.lines) {
            // Lines are laid out left-aligned; alignment moves each within the box.
            const double x = rect.origin.x + (limitedWidth ? (boxW - l.width) * factor : 0.0);
            cairo_move_to(cr, x, rect.origin.y + l.baseline);
            pango_cairo_show_layout_line(cr, l.line);
        }
    });
    return roundedSize(laid);
}

}  // namespace

bool Font::isBold() const { return name.find("Bold") != std::string::npos || name.find("bold") != std::string::npos; }

bool Font::isItalic() const
{
    return name.find("Oblique") != std::string::npos || name.find("Italic") != std::string::npos ||
        name.find("italic") != std::string::npos;
}

Float Font::ascender() const
{
    TextEngine& e = engine();
    std::lock_guard guard(e.lock);
    return Float(metricsLocked(e, *this).ascent);
}

Float Font::descender() const
{
    TextEngine& e = engine();
    std::lock_guard guard(e.lock);
    return Float(metricsLocked(e, *this).descent);
}

Float Font::lineHeight() const
{
    TextEngine& e = engine();
    std::lock_guard guard(e.lock);
    const Metrics m = metricsLocked(e, *this);
    return Float(m.ascent + m.descent);
}

std::vector<std::string> textFontFiles()
{
    TextEngine& e = engine();
    std::lock_guard guard(e.lock);
    return e.files;
}

Size sizeWithFont(std::string_view text, const Font& font)
{
    Laid laid;
    layOut(laid, text, font, kUnlimited, kUnlimited, LineBreakMode::Clip);
    return roundedSize(laid);
}

Size sizeWithFont(std::string_view text, const Font& font, Size constrainedTo, LineBreakMode mode)
{
    Laid laid;
    layOut(laid, text, font, constrainedTo.width, constrainedTo.height, mode);
    return roundedSize(laid);
}

Size sizeWithFont(std::string_view text, const Font& font, Float forWidth, LineBreakMode mode)
{
    // One line: wrapping modes behave as clipping here.
    const LineBreakMode single =
        mode == LineBreakMode::WordWrap || mode == LineBreakMode::CharacterWrap ? LineBreakMode::Clip : mode;
    Laid laid;
    layOut(laid, text, font, forWidth, 0, single);
    return roundedSize(laid);
}

Size drawText(BitmapContext& context, std::string_view text, Point at, const Font& font)
{
    return draw(context, text, Rect(at, Size{0, Float(kUnlimited)}), font, LineBreakMode::Clip, TextAlignment::Left,
                false);
}

Size drawText(BitmapContext& context, std::string_view text, Point at, Float forWidth, const Font& font,
              LineBreakMode mode)
{
    const LineBreakMode single =
        mode == LineBreakMode::WordWrap || mode == LineBreakMode::CharacterWrap ? LineBreakMode::Clip : mode;
    return draw(context, text, Rect(at, Size{forWidth, 0}), font, single, TextAlignment::Left, true);
}

Size drawText(BitmapContext& context, std::string_view text, const Rect& rect, const Font& font, LineBreakMode mode,
              TextAlignment alignment)
{
    return draw(context, text, rect.standardized(), font, mode, alignment, true);
}

Size drawString(std::string_view text, Point at, const Font& font)
{
    BitmapContext* c = currentContext();
    return c ? drawText(*c, text, at, font) : Size{};
}

Size drawString(std::string_view text, Point at, Float forWidth, const Font& font, LineBreakMode mode)
{
    BitmapContext* c = currentContext();
    return c ? drawText(*c, text, at, forWidth, font, mode) : Size{};
}

Size drawString(std::string_view text, const Rect& rect, const Font& font, LineBreakMode mode, TextAlignment alignment)
{
    BitmapContext* c = currentContext();
    return c ? drawText(*c, text, rect, font, mode, alignment) : Size{};
}

}  // namespace gfx

// The font structures above live until the process ends, and fontconfig keeps
// font patterns and character sets in tables a leak checker cannot follow.
// Those are reported as leaks by LeakSanitizer in every program that draws
// text; they are not, so they are suppressed. Both lists are strong
// definitions: clang links its sanitizer runtimes statically, with weak empty
// defaults of these functions that a weak definition here would not replace.
extern "C" __attribute__((used)) const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\nleak:libpangoft2-1.0.so\n";
}

// Pango sorts fonts on its own worker threads and hands results back through
// GLib's futex-based locks, which ThreadSanitizer cannot see (the libraries
// are not instrumented); its reports inside them are about that hand-over,
// not about this layer, whose own use of Pango is serialized by one mutex.
extern "C" __attribute__((used)) const char* __tsan_default_suppressions()
{
    return "race:libfontconfig.so\nrace:libpangoft2-1.0.so\nrace:libpango-1.0.so\nrace:libglib-2.0.so\n";
}
