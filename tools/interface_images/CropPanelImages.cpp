// The crop mode (the main screen's and the image editor's): the nine proportion presets (a frame of the preset's shape
// above its name), the frame's two turn buttons and the crop button.

#include "interface_images/Catalogue.h"
#include "interface_images/Drawing.h"

#include "graphics/Text.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

namespace interface_art {

namespace {

constexpr int kPresetWidth = 90;
constexpr int kPresetHeight = 64;
constexpr int kTurnSide = 50;
constexpr int kCropWidth = 100;
constexpr int kCropHeight = 50;
constexpr gfx::Float kRadius = 7;
// The space the preset's shape may fill, above the name.
constexpr gfx::Float kShapeBox = 34;

void keyFace(gfx::BitmapContext& c)
{
    const gfx::Rect key = gfx::Rect(0, 0, gfx::Float(c.width()), gfx::Float(c.height())).insetBy(1, 1);
    fillRoundedRectVertically(c, key, kRadius, gfx::Color::gray(0.36f), gfx::Color::gray(0.14f));
    strokeRoundedRect(c, key, kRadius, gfx::Color::black().withAlpha(0.8f));
}

void caption(gfx::BitmapContext& c, const std::string& text, gfx::Float top, gfx::Float size)
{
    const gfx::Font font = gfx::Font::boldSystemFont(size);
    c.setFillColor(gfx::Color::white());
    gfx::drawText(c, text, gfx::Rect(0, top, gfx::Float(c.width()), font.lineHeight()), font, gfx::LineBreakMode::Clip,
                  gfx::TextAlignment::Center);
}

// A frame of aspect w:h centred above the name; `dashed` draws a free shape.
void presetIcon(gfx::BitmapContext& c, float w, float h, const std::string& name, bool dashed)
{
    keyFace(c);
    const gfx::Float scale = kShapeBox / std::max(w, h);
    const gfx::Rect shape((kPresetWidth - w * scale) / 2, 6 + (kShapeBox - h * scale) / 2, w * scale, h * scale);
    c.setStrokeColor(gfx::Color::rgba(1, 0.85f, 0.25f));
    c.setLineWidth(2);
    if (dashed) {
        // Corner marks only: any shape will do.
        const gfx::Float arm = 7;
        c.strokeLineSegments({{shape.minX(), shape.minY()},
                              {shape.minX() + arm, shape.minY()},
                              {shape.minX(), shape.minY()},
                              {shape.minX(), shape.minY() + arm},
                              {shape.maxX(), shape.maxY()},
                              {shape.maxX() - arm, shape.maxY()},
                              {shape.maxX(), shape.maxY()},
                              {shape.maxX(), shape.maxY() - arm}});
    } else {
        c.strokeRect(shape);
    }
    caption(c, name, 44, 12);
}

// Three quarters of a circle ending at the top in an arrow head that points
// the way of the turn (to the right for clockwise).
void turnArrow(gfx::BitmapContext& c, bool clockwise)
{
    keyFace(c);
    const gfx::Float mid = kTurnSide / 2.0f, radius = 13;
    const gfx::Float way = clockwise ? 1 : -1;
    const gfx::Float pi = std::numbers::pi_v<gfx::Float>;
    c.setStrokeColor(gfx::Color::white());
    c.setLineWidth(3);
    c.beginPath();
    constexpr int kSteps = 24;
    for (int i = 0; i <= kSteps; ++i) {
        // From three quarters before the top round to the top.
        const gfx::Float angle = -pi / 2 - 1.5f * pi * gfx::Float(kSteps - i) / kSteps;
        const gfx::Float x = mid + way * radius * std::cos(angle), y = mid + radius * std::sin(angle);
        if (i == 0)
            c.moveTo(x, y);
        else
            c.addLineTo(x, y);
    }
    c.strokePath();
    c.setFillColor(gfx::Color::white());
    c.beginPath();
    c.moveTo(mid + way * 7, mid - radius);
    c.addLineTo(mid - way * 1, mid - radius - 6);
    c.addLineTo(mid - way * 1, mid - radius + 6);
    c.closePath();
    c.fillPath();
}

void cropButton(gfx::BitmapContext& c)
{
    const gfx::Rect key = gfx::Rect(0, 0, kCropWidth, kCropHeight).insetBy(1, 1);
    fillRoundedRectVertically(c, key, kRadius, gfx::Color::rgba(0.25f, 0.5f, 0.25f),
                              gfx::Color::rgba(0.1f, 0.3f, 0.1f));
    strokeRoundedRect(c, key, kRadius, gfx::Color::black().withAlpha(0.8f));
    caption(c, "Crop", (kCropHeight - gfx::Font::boldSystemFont(18).lineHeight()) / 2, 18);
}

}  // namespace

void addCropPanelImages(Catalogue& catalogue)
{
    // The main screen's presets and the image editor's, the same drawings
    // under each screen's names.
    struct Preset {
        const char* file;
        const char* editorFile;
        float w, h;
        const char* name;
        bool dashed;
    };
    const Preset presets[] = {{"1_1.png", "1x1.png", 1, 1, "1:1", false},
                              {"2_3.png", "2x3.png", 2, 3, "2:3", false},
                              {"3_2.png", "3x2.png", 3, 2, "3:2", false},
                              {"3_4.png", "3x4.png", 3, 4, "3:4", false},
                              {"4_3.png", "4x3.png", 4, 3, "4:3", false},
                              {"9_16.png", "9x16.png", 9, 16, "9:16", false},
                              {"16_9.png", "16x9.png", 16, 9, "16:9", false},
                              {"img_size.png", "ImageProportions.png", 4, 3, "Image", false},
                              {"free.png", "FreeResize.png", 4, 3, "Free", true}};
    for (const Preset& p : presets)
        for (const char* file : {p.file, p.editorFile})
            catalogue.add(file, kPresetWidth, kPresetHeight,
                          [p](auto& c) { presetIcon(c, p.w, p.h, p.name, p.dashed); });
    catalogue.add("crop_rotate_left.png", kTurnSide, kTurnSide, [](auto& c) { turnArrow(c, false); });
    catalogue.add("crop_rotate_right.png", kTurnSide, kTurnSide, [](auto& c) { turnArrow(c, true); });
    catalogue.add("crop_apply.png", kCropWidth, kCropHeight, cropButton);
}

}  // namespace interface_art
