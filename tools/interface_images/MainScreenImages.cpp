// The main screen: the backdrop behind the picture, and the rounded plate
// under the activity indicator.

#include "interface_images/Catalogue.h"
#include "interface_images/Drawing.h"

namespace interface_art {

namespace {

constexpr int kBackgroundWidth = 760;
constexpr int kBackgroundHeight = 768;
constexpr int kProgressPlateSide = 90;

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

}  // namespace

void addMainScreenImages(Catalogue& catalogue)
{
    catalogue.add("MainBackground.png", kBackgroundWidth, kBackgroundHeight, mainBackground);
    catalogue.add("progress_back.png", kProgressPlateSide, kProgressPlateSide, progressPlate);
}

}  // namespace interface_art
