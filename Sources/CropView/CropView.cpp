#include "CropView/CropView.h"

#include "uikit/ViewBuilders.h"

#include "foundation/StringFormat.h"

#include "graphics/ImageContext.h"

#include <array>
#include <cmath>

namespace {

// No side of the rectangle may be dragged shorter than a handle.
constexpr gfx::Float kMinimumSide = 40;
// A small handle is the hit square inset by this much on each side (12 x 12).
constexpr gfx::Float kHandleInset = 14;
constexpr float kShadeAlpha = 0.5f;
constexpr float kHandleAlpha = 0.5f;
constexpr gfx::Float kHandleLineWidth = 2;
// The size label sits this far above the rectangle.
constexpr gfx::Float kLabelRise = 25;
constexpr ui::Size kLabelSize{100, 20};
constexpr gfx::Float kLabelFontSize = 17;

struct Preset {
    const char* name;
    float width, height;  // zero: no aspect of its own
};
constexpr std::array<Preset, CropView::kPresetCount> kPresets{{
    {"?:?", 0, 0},
    {"1:1", 1, 1},
    {"2:3", 2, 3},
    {"3:2", 3, 2},
    {"3:4", 3, 4},
    {"4:3", 4, 3},
    {"9:16", 9, 16},
    {"16:9", 16, 9},
    {"Image Size", 0, 0},  // the image's pixel width and height
}};

}  // namespace

CropView::CropView(const ui::Rect& frame) : View(frame)
{
    setOpaque(false);
    setBackgroundColor(ui::Color::clear());
    setUserInteractionEnabled(false);
    setContentMode(ui::ContentMode::Redraw);
    setProportions_constrain(0);
}

// ---- the rectangle and its corners

void CropView::setCrop_rect(const ui::Rect& rect)
{
    m_crop_rect = rect;
    m_lt_corner_pos = ui::Point{rect.origin.x, rect.origin.y};
    m_rt_corner_pos = ui::Point{rect.origin.x + rect.size.width, rect.origin.y};
    m_rb_corner_pos = ui::Point{rect.origin.x + rect.size.width, rect.origin.y + rect.size.height};
    m_lb_corner_pos = ui::Point{rect.origin.x, rect.origin.y + rect.size.height};
    refreshSizeLabel();
    setNeedsDisplay();
}

ui::Rect CropView::cornerRect(ui::Point corner) const
{
    return ui::Rect(corner.x - m_corner_size.width / 2, corner.y - m_corner_size.height / 2, m_corner_size.width,
                    m_corner_size.height);
}

void CropView::setLt_corner_pos(ui::Point p) { moveCorner(m_rb_corner_pos, p, ui::Point{-1, -1}); }
void CropView::setRt_corner_pos(ui::Point p) { moveCorner(m_lb_corner_pos, p, ui::Point{1, -1}); }
void CropView::setRb_corner_pos(ui::Point p) { moveCorner(m_lt_corner_pos, p, ui::Point{1, 1}); }
void CropView::setLb_corner_pos(ui::Point p) { moveCorner(m_rt_corner_pos, p, ui::Point{-1, 1}); }

void CropView::moveCorner(ui::Point fixed, ui::Point moved, ui::Point grow)
{
    const gfx::Float w = grow.x * (moved.x - fixed.x), h = grow.y * (moved.y - fixed.y);
    if (w < kMinimumSide || h < kMinimumSide)
        return;
    gfx::Float width = w, height = h;
    if (const double r = aspectRatio(); r > 0) {
        // The longer side of the aspect is the one the finger sets.
        if (r >= 1)
            height = gfx::Float(w / r);
        else
            width = gfx::Float(h * r);
    }
    const gfx::Float x = grow.x < 0 ? fixed.x - width : fixed.x;
    const gfx::Float y = grow.y < 0 ? fixed.y - height : fixed.y;
    setCrop_rect(ui::Rect(x, y, width, height));
}

// ---- proportions

double CropView::aspectRatio() const
{
    if (m_proportions_constrain == 0)
        return 0;
    const ui::Point aspect = m_proportions_constrain_aspect;
    // "Image Size" without an image has no proportions to keep.
    if (aspect.x <= 0 || aspect.y <= 0)
        return 0;
    return double(aspect.x) / double(aspect.y);
}

void CropView::setProportions_constrain(int preset)
{
    if (preset < 0 || preset >= kPresetCount)
        return;
    m_proportions_constrain = preset;
    m_proportions_constrain_text = kPresets[size_t(preset)].name;
    if (preset == kImageSizePreset)
        m_proportions_constrain_aspect =
            m_image ? ui::Point{gfx::Float(m_image->pixelWidth()), gfx::Float(m_image->pixelHeight())} : ui::Point{};
    else
        m_proportions_constrain_aspect = ui::Point{kPresets[size_t(preset)].width, kPresets[size_t(preset)].height};

    const double r = aspectRatio();
    if (r > 0) {
        // The same area about the same centre, in the preset's proportions.
        const double area = double(m_crop_rect.size.width) * double(m_crop_rect.size.height);
        const double height = std::sqrt(area / r);
        const double width = height > 0 ? area / height : 0;
        setCrop_rect(ui::Rect(gfx::Float(m_crop_rect.midX() - width / 2), gfx::Float(m_crop_rect.midY() - height / 2),
                              gfx::Float(width), gfx::Float(height)));
    }
    setNeedsDisplay();
}

// ---- look

void CropView::setDisplay_guides(bool on)
{
    m_display_guides = on;
    setNeedsDisplay();
}

void CropView::set_display_guides(const fnd::Value& on) { setDisplay_guides(on.boolValue()); }

void CropView::setZoomed_corner_idx(int index)
{
    m_zoomed_corner_idx = index;
    setNeedsDisplay();
}

void CropView::setCrop_rect_rotation(const ui::AffineTransform& rotation)
{
    m_crop_rect_rotation = rotation;
    setNeedsDisplay();
}

ui::AffineTransform CropView::crop_rect_transform() const
{
    const gfx::Float cx = m_crop_rect.midX(), cy = m_crop_rect.midY();
    return ui::AffineTransform::makeTranslation(-cx, -cy)
        .concat(m_crop_rect_rotation)
        .concat(ui::AffineTransform::makeTranslation(cx, cy));
}

void CropView::set_needs_redraw()
{
    if (const ui::View* parent = superview())
        setNeedsDisplayInRect(convertRectFromView(parent->bounds(), parent));
    else
        setNeedsDisplay();
}

// ---- the size in image pixels

void CropView::setScale(float scale)
{
    m_scale = scale;
    refreshSizeLabel();
}

void CropView::setNeed_to_draw_text(bool on)
{
    m_need_to_draw_text = on;
    refreshSizeLabel();
}

ui::Size CropView::cropViewResolutionSize() const
{
    // A picture not yet measured has no pixels to count.
    if (!(m_scale > 0))
        return {};
    return {std::round(m_crop_rect.size.width / m_scale), std::round(m_crop_rect.size.height / m_scale)};
}

std::string CropView::cropResolutionText() const
{
    const ui::Size size = cropViewResolutionSize();
    return fnd::format("%dx%d", int(size.width), int(size.height));
}

void CropView::refreshSizeLabel()
{
    if (!m_need_to_draw_text) {
        if (m_size_label)
            m_size_label->setHidden(true);
        return;
    }
    const ui::Rect frame(m_crop_rect.origin.x, m_crop_rect.origin.y - kLabelRise, kLabelSize.width, kLabelSize.height);
    if (!m_size_label) {
        m_size_label = ui::makeLabel(frame, "", gfx::Font::systemFont(kLabelFontSize), ui::Color::rgba(1, 1, 0, 1));
        addSubview(m_size_label);
    }
    m_size_label->setFrame(frame);
    m_size_label->setText(cropResolutionText());
    m_size_label->setHidden(false);
}

void CropView::drawRect(const ui::Rect& rect)
{
    gfx::BitmapContext* context = gfx::currentContext();
    if (!context)
        return;
    const ui::Rect crop = m_crop_rect;

    context->setFillColor(ui::Color::black());
    context->setAlpha(kShadeAlpha);
    context->fillRect(rect);
    context->setBlendMode(gfx::BlendMode::Clear);
    context->fillRect(crop);
    context->setBlendMode(gfx::BlendMode::Normal);
    context->setAlpha(1);
    context->setLineWidth(1);

    // The frame and guides in white, then in black one point lower right as
    // their shadow.
    const auto strokeFrame = [&] {
        context->strokeRect(crop);
        if (!m_display_guides)
            return;
        for (int i = 1; i <= 2; ++i) {
            const gfx::Float x = crop.minX() + crop.width() * gfx::Float(i) / 3;
            const gfx::Float y = crop.minY() + crop.height() * gfx::Float(i) / 3;
            context->strokeLineSegments({{x, crop.minY()}, {x, crop.maxY()}, {crop.minX(), y}, {crop.maxX(), y}});
        }
    };
    context->setStrokeColor(ui::Color::white());
    strokeFrame();
    context->saveGState();
    context->setStrokeColor(ui::Color::black());
    context->translateCTM(1, 1);
    strokeFrame();
    context->restoreGState();

    if (m_display_guides) {
        context->setFillColor(ui::Color::rgba(1, 0, 0, 1));
        const ui::Point centre{crop.midX(), crop.midY()};
        context->fillEllipseInRect(cornerRect(centre).insetBy(kHandleInset, kHandleInset));
    }

    context->setAlpha(kHandleAlpha);
    context->setFillColor(ui::Color::rgba(0, 1, 0, 1));
    context->setLineWidth(kHandleLineWidth);
    context->setStrokeColor(ui::Color::white());
    const std::array<ui::Point, 4> corners{m_lt_corner_pos, m_rt_corner_pos, m_rb_corner_pos, m_lb_corner_pos};
    for (int i = 0; i < 4; ++i) {
        ui::Rect handle = cornerRect(corners[size_t(i)]);
        if (i != m_zoomed_corner_idx)
            handle = handle.insetBy(kHandleInset, kHandleInset);
        context->beginPath();
        context->addEllipseInRect(handle);
        context->fillPath();
        context->beginPath();
        context->addEllipseInRect(handle);
        context->strokePath();
    }
    context->setAlpha(1);
}
