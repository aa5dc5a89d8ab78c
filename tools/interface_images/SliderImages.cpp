// The custom slider's parts and the adjust panel's tracks. Every track is
// 38 high with its groove across the middle, so a filled half drawn over an
// empty one lines up, and the 38 x 38 thumb centres on the groove.

#include "interface_images/Catalogue.h"
#include "interface_images/Drawing.h"

#include <cmath>

namespace interface_art {

namespace {

constexpr int kTrackHeight = 38;
constexpr int kThumbSize = 38;
constexpr gfx::Float kGrooveTop = 15;
constexpr gfx::Float kGrooveHeight = 8;

gfx::Rect grooveRect(const gfx::BitmapContext& c) { return {1, kGrooveTop, gfx::Float(c.width() - 2), kGrooveHeight}; }

// A recessed groove: darker at the top where the shadow falls, with a light
// lower lip; `active` lights it while the slider is touched.
void drawGroove(gfx::BitmapContext& c, const gfx::Color& top, const gfx::Color& bottom)
{
    const gfx::Rect groove = grooveRect(c);
    // The lip below the groove catches the light.
    fillRoundedRectVertically(c, groove.offsetBy(0, 1), kGrooveHeight / 2, gfx::Color::white().withAlpha(0.25f),
                              gfx::Color::white().withAlpha(0.25f));
    fillRoundedRectVertically(c, groove, kGrooveHeight / 2, top, bottom);
    strokeRoundedRect(c, groove, kGrooveHeight / 2, gfx::Color::black().withAlpha(0.6f));
}

void plainTrack(gfx::BitmapContext& c) { drawGroove(c, gfx::Color::gray(0.12f), gfx::Color::gray(0.32f)); }
void activeTrack(gfx::BitmapContext& c)
{
    drawGroove(c, gfx::Color::rgba(0.10f, 0.16f, 0.26f), gfx::Color::rgba(0.25f, 0.38f, 0.55f));
}
void yellowTrack(gfx::BitmapContext& c)
{
    drawGroove(c, gfx::Color::rgba(0.80f, 0.62f, 0.05f), gfx::Color::rgba(1.0f, 0.86f, 0.25f));
}

// The hue wheel from red round to red, left to right, in the groove.
void hueTrack(gfx::BitmapContext& c, bool active)
{
    const gfx::Rect groove = grooveRect(c);
    gfx::Gradient hues;
    const gfx::Color stops[] = {{1, 0, 0, 1}, {1, 1, 0, 1}, {0, 1, 0, 1}, {0, 1, 1, 1},
                                {0, 0, 1, 1}, {1, 0, 1, 1}, {1, 0, 0, 1}};
    for (const gfx::Color& stop : stops)
        hues.colors.push_back(stop);
    fillRoundedRectVertically(c, groove.offsetBy(0, 1), kGrooveHeight / 2, gfx::Color::white().withAlpha(0.25f),
                              gfx::Color::white().withAlpha(0.25f));
    c.saveGState();
    addRoundedRect(c, groove, kGrooveHeight / 2);
    c.clip();
    c.drawLinearGradient(hues, {groove.minX(), 0}, {groove.maxX(), 0},
                         gfx::GradientDrawsBeforeStartLocation | gfx::GradientDrawsAfterEndLocation);
    c.restoreGState();
    strokeRoundedRect(c, groove, kGrooveHeight / 2,
                      active ? gfx::Color::white().withAlpha(0.9f) : gfx::Color::black().withAlpha(0.6f));
}

// A round knob with a soft shadow, lit from above.
void thumb(gfx::BitmapContext& c)
{
    const gfx::Float centre = kThumbSize / 2.0f;
    c.setFillColor(gfx::Color::black().withAlpha(0.35f));
    c.fillEllipseInRect({centre - 12, centre - 11, 24, 24});
    c.saveGState();
    c.beginPath();
    c.addEllipseInRect({centre - 11, centre - 12, 22, 22});
    c.clip();
    c.drawLinearGradient({{gfx::Color::gray(0.98f), gfx::Color::gray(0.70f)}, {}}, {0, centre - 12}, {0, centre + 10},
                         gfx::GradientDrawsBeforeStartLocation | gfx::GradientDrawsAfterEndLocation);
    c.restoreGState();
    c.setStrokeColor(gfx::Color::gray(0.35f));
    c.strokeEllipseInRect({centre - 10.5f, centre - 11.5f, 21, 21});
}

// A small round step button with a minus, or a plus when `plus`.
void stepButton(gfx::BitmapContext& c, bool plus)
{
    const gfx::Float centre = kThumbSize / 2.0f;
    c.saveGState();
    c.beginPath();
    c.addEllipseInRect({centre - 10, centre - 10, 20, 20});
    c.clip();
    c.drawLinearGradient({{gfx::Color::gray(0.45f), gfx::Color::gray(0.18f)}, {}}, {0, centre - 10}, {0, centre + 10},
                         gfx::GradientDrawsBeforeStartLocation | gfx::GradientDrawsAfterEndLocation);
    c.restoreGState();
    c.setStrokeColor(gfx::Color::black().withAlpha(0.7f));
    c.strokeEllipseInRect({centre - 9.5f, centre - 9.5f, 19, 19});
    c.setFillColor(gfx::Color::white());
    c.fillRect({centre - 5, centre - 1, 10, 2});
    if (plus)
        c.fillRect({centre - 1, centre - 5, 2, 10});
}

}  // namespace

void addSliderImages(Catalogue& catalogue)
{
    // The full slider's track sits between its two step buttons.
    catalogue.add("vtslider_track.png", 300, kTrackHeight, plainTrack);
    catalogue.add("vtslider_track_active.png", 300, kTrackHeight, activeTrack);
    // Shown left of the thumb over any track, so as wide as the widest one.
    catalogue.add("vtslider_filled_track_yellow.png", 308, kTrackHeight, yellowTrack);
    catalogue.add("vtslider_thumb_default.png", kThumbSize, kThumbSize, thumb);
    catalogue.add("vtslider_min_button_default.png", kThumbSize, kThumbSize, [](auto& c) { stepButton(c, false); });
    catalogue.add("vtslider_max_button_default.png", kThumbSize, kThumbSize, [](auto& c) { stepButton(c, true); });
    // The reduced slider of the preview toolbar and the mask painter.
    catalogue.add("ms_slider.png", 308, kTrackHeight, plainTrack);
    // The adjust panel's sliders.
    catalogue.add("slider_bar_1.png", 270, kTrackHeight, plainTrack);
    catalogue.add("slider_bar_on_1.png", 270, kTrackHeight, activeTrack);
    catalogue.add("slider_bar_hue.png", 270, kTrackHeight, [](auto& c) { hueTrack(c, false); });
    catalogue.add("slider_bar_hue_on.png", 270, kTrackHeight, [](auto& c) { hueTrack(c, true); });
}

}  // namespace interface_art
