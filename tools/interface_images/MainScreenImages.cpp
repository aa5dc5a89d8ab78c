// The main screen: the backdrop behind the picture, and the rounded plate
// under the activity indicator.

#include "interface_images/Catalogue.h"
#include "interface_images/Drawing.h"

namespace interface_art {

namespace {

constexpr int kBackgroundWidth = 760;
constexpr int kBackgroundHeight = 768;
constexpr int kProgressPlateSide = 90;
// The apply overlay's box without the facts, and its cancel button.
constexpr int kSmallProgressBoxWidth = 320;
constexpr int kSmallProgressBoxHeight = 170;
// The preset editor's box while a new preset's picture renders: no cancel button.
constexpr int kMiniProgressBoxWidth = 320;
constexpr int kMiniProgressBoxHeight = 130;
constexpr int kProgressCancelWidth = 90;
constexpr int kProgressCancelHeight = 30;

// A dark slate lit from the top, with a soft vignette so the picture stands out.
void mainBackground(gfx::BitmapContext& c)
{
    c.drawLinearGradient({{gfx::Color::rgba(0.22f, 0.23f, 0.26f), gfx::Color::rgba(0.11f, 0.115f, 0.13f)}, {}}, {0, 0},
                         {0, kBackgroundHeight},
                         gfx::GradientDrawsBeforeStartLocation | gfx::GradientDrawsAfterEndLocation);
    const gfx::Point centre{kBackgroundWidth / 2.0f, kBackgroundHeight / 2.0f};
    c.drawRadialGradient({{gfx::Color::gray(0, 0), gfx::Color::gray(0, 0.35f)}, {}}, centre, 200, centre,
                         kBackgroundHeight * 0.75f, gfx::GradientDrawsAfterEndLocation);
}

void progressPlate(gfx::BitmapContext& c)
{
    const gfx::Rect plate(0, 0, kProgressPlateSide, kProgressPlateSide);
    fillRoundedRectVertically(c, plate, 14, gfx::Color::gray(0.18f), gfx::Color::gray(0.02f));
    strokeRoundedRect(c, plate, 14, gfx::Color::gray(1, 0.25f), 1);
}

void progressBox(gfx::BitmapContext& c, int width, int height)
{
    const gfx::Rect box(0, 0, float(width), float(height));
    fillRoundedRectVertically(c, box, 14, gfx::Color::gray(0.18f), gfx::Color::gray(0.02f));
    strokeRoundedRect(c, box, 14, gfx::Color::gray(1, 0.25f), 1);
}

void smallProgressBox(gfx::BitmapContext& c) { progressBox(c, kSmallProgressBoxWidth, kSmallProgressBoxHeight); }

void miniProgressBox(gfx::BitmapContext& c) { progressBox(c, kMiniProgressBoxWidth, kMiniProgressBoxHeight); }

// A dark red pill: the one way out of a long apply.
void progressCancelButton(gfx::BitmapContext& c)
{
    const gfx::Rect pill(0, 0, kProgressCancelWidth, kProgressCancelHeight);
    fillRoundedRectVertically(c, pill, kProgressCancelHeight / 2.0f, gfx::Color::rgba(0.62f, 0.14f, 0.12f),
                              gfx::Color::rgba(0.38f, 0.06f, 0.05f));
    strokeRoundedRect(c, pill, kProgressCancelHeight / 2.0f, gfx::Color::gray(1, 0.4f), 1);
}

}  // namespace

void addMainScreenImages(Catalogue& catalogue)
{
    catalogue.add("MainBackground.png", kBackgroundWidth, kBackgroundHeight, mainBackground);
    catalogue.add("progress_back.png", kProgressPlateSide, kProgressPlateSide, progressPlate);
    catalogue.add("progress_small_back.png", kSmallProgressBoxWidth, kSmallProgressBoxHeight, smallProgressBox);
    catalogue.add("progress_mini_back.png", kMiniProgressBoxWidth, kMiniProgressBoxHeight, miniProgressBox);
    catalogue.add("progress_cancel_btn.png", kProgressCancelWidth, kProgressCancelHeight, progressCancelButton);
}

}  // namespace interface_art
