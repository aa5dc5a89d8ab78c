// The painter screen's brush: its three images built from the sliders, the
// preset brushes, and the sliders' rule of rebuilding only once a moved
// slider is let go.

#include "GLPaintingViewController/GLPaintingViewController.h"

#include "graphics/ImageContext.h"

#include "foundation/UserDefaults.h"

namespace {

constexpr gfx::Float kBrushImageSide = 512;
constexpr gfx::Float kBrushCentre = 256;

struct BrushSettings {
    float diameter, opacity, softness;
};

// White of alpha `opacity` out to (1 - softness) of the radius, fading to
// nothing at the radius, in a 512 x 512 image; nothing beyond the radius.
gfx::ImageRef brushImage(const BrushSettings& brush, float opacity)
{
    if (!gfx::beginImageContext(gfx::Size{kBrushImageSide, kBrushImageSide}))
        return nullptr;
    const gfx::Color solid = gfx::Color::rgba(1, 1, 1, opacity), clear = gfx::Color::rgba(1, 1, 1, 0);
    const gfx::Gradient gradient{{solid, solid, clear}, {0, 1 - brush.softness, 1}};
    const gfx::Point centre{kBrushCentre, kBrushCentre};
    gfx::currentContext()->drawRadialGradient(gradient, centre, 0, centre, 20 * brush.diameter,
                                              gfx::GradientDrawsBeforeStartLocation);
    auto image = gfx::imageFromCurrentImageContext();
    gfx::endImageContext();
    return image;
}

// Two rings about the centre of an image of `size`: the brush's reach, faint
// and 2 points wide, and its solid core.
gfx::ImageRef outlineImage(const BrushSettings& brush, gfx::Size size)
{
    if (!gfx::beginImageContext(size))
        return nullptr;
    gfx::BitmapContext& c = *gfx::currentContext();
    const gfx::Float r = 20 * brush.diameter, core = r * (1 - brush.softness);
    const gfx::Point centre{size.width / 2, size.height / 2};
    c.setLineWidth(2);
    c.setStrokeColor(gfx::Color::rgba(1, 1, 1, 0.5f));
    c.strokeEllipseInRect(gfx::Rect(centre.x - r, centre.y - r, 2 * r, 2 * r));
    c.setStrokeColor(gfx::Color::rgba(1, 1, 1, 1));
    c.strokeEllipseInRect(gfx::Rect(centre.x - core, centre.y - core, 2 * core, 2 * core));
    auto image = gfx::imageFromCurrentImageContext();
    gfx::endImageContext();
    return image;
}

struct SliderSetUp {
    VTSliderReduced& slider;
    const char* title;
    float minimum, maximum, initial;
    std::string_view key;
};

}  // namespace

void GLPaintingViewController::setUpBrushSliders()
{
    const auto& o = outlets_;
    const auto& defaults = fnd::UserDefaults::standard();
    for (const SliderSetUp& s :
         {SliderSetUp{*o.brushWidthSlider, "Diameter", 1, 5, 1, k_Painting_Brush_Diameter},
          SliderSetUp{*o.brushSharpnessSlider, "Softness", 0.2f, 1, 0.4f, k_Painting_Brush_Softness},
          SliderSetUp{*o.brushOpacitySlider, "Opacity", 0.075f, 1, 1, k_Painting_Brush_Opacity}}) {
        s.slider.setSliderTitle(s.title);
        s.slider.setMinimumValue(s.minimum);
        s.slider.setMaximumValue(s.maximum);
        s.slider.setValue(s.initial);
        // The slider refuses a kept value outside its range, keeping the default.
        if (const fnd::Value kept = defaults.objectForKey(s.key); kept.isNumber() && !kept.isBool())
            s.slider.setValue(kept.floatValue());
    }
}

void GLPaintingViewController::storeBrushSliders()
{
    const auto& o = outlets_;
    auto& defaults = fnd::UserDefaults::standard();
    defaults.setFloat(o.brushWidthSlider->value(), k_Painting_Brush_Diameter);
    defaults.setFloat(o.brushSharpnessSlider->value(), k_Painting_Brush_Softness);
    defaults.setFloat(o.brushOpacitySlider->value(), k_Painting_Brush_Opacity);
}

void GLPaintingViewController::writeBrushOnLeaving()
{
    // A failed write is logged by the defaults and kept pending for their
    // next save; the screen still closes.
    fnd::UserDefaults::standard().synchronize();
}

void GLPaintingViewController::redrawBrushView()
{
    const auto& o = outlets_;
    const BrushSettings brush{o.brushWidthSlider->value(), o.brushOpacitySlider->value(),
                              o.brushSharpnessSlider->value()};
    if (paintingView_)
        paintingView_->setBrushRadius(40 * brush.diameter);
    o.selectedBrushView->setImage(brushImage(brush, brush.opacity));
    // Stamps overlap (spaced a quarter of the brush apart), so the painting
    // brush is fainter than the stroke it builds.
    const float paintingOpacity = brush.opacity * (brush.opacity > 0.5f ? 0.5f : 0.25f);
    if (paintingView_)
        paintingView_->reloadBrushWithUIImage(brushImage(brush, paintingOpacity));
    const auto outline = outlineImage(brush, o.brushOutletView->frame().size);
    o.brushOutletView->setImage(outline);
    o.drawPreviewBrush->setImage(outline);
    // The brush now stands for every slider's value, including those set
    // in code (which reports a change as a finger would).
    _isBrushWidthSliderValueChanged = _isBrushOpacitySliderValueChanged = _isBrushSharpnessSliderValueChanged = false;
    storeBrushSliders();
}

void GLPaintingViewController::buttonBrushTypeSelectTouch(ui::Control* sender)
{
    struct Preset {
        int tag;
        float opacity, softness;
    };
    static constexpr Preset kPresets[] = {{600, 1.0f, 0.2f}, {601, 0.5f, 0.2f}, {603, 0.5f, 0.4f}};
    _selectedBrushType = sender ? sender->tag() : 0;
    Preset chosen{_selectedBrushType, 1.0f, 0.4f};
    for (const Preset& preset : kPresets)
        if (preset.tag == _selectedBrushType)
            chosen = preset;
    const auto& o = outlets_;
    ui::View::animate(kPresetTransitionDuration, 0, ui::AnimationOptionAllowUserInteraction, [&o, chosen] {
        o.brushWidthSlider->setValue(1);
        o.brushOpacitySlider->setValue(chosen.opacity);
        o.brushSharpnessSlider->setValue(chosen.softness);
    });
    redrawBrushView();
}

void GLPaintingViewController::brushWidthValueChanged(ui::Control* /*sender*/)
{
    _isBrushWidthSliderValueChanged = true;
}

void GLPaintingViewController::brushOpacityValueChanged(ui::Control* /*sender*/)
{
    _isBrushOpacitySliderValueChanged = true;
}

void GLPaintingViewController::brushSharpnessValueChanged(ui::Control* /*sender*/)
{
    _isBrushSharpnessSliderValueChanged = true;
}

void GLPaintingViewController::rebuildIfMoved(bool moved)
{
    if (moved)
        redrawBrushView();
}

void GLPaintingViewController::brushWidthSliderTouchUpInside(ui::Control* /*sender*/)
{
    rebuildIfMoved(_isBrushWidthSliderValueChanged);
}

void GLPaintingViewController::brushOpacitySliderTouchUpInside(ui::Control* /*sender*/)
{
    rebuildIfMoved(_isBrushOpacitySliderValueChanged);
}

void GLPaintingViewController::brushSharpnessTouchUpInside(ui::Control* /*sender*/)
{
    rebuildIfMoved(_isBrushSharpnessSliderValueChanged);
}
