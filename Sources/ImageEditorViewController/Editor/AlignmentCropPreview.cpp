#include "ImageEditorViewController/Editor/AlignmentCropPreview.h"

#include "graphics/ImageContext.h"

#include <cmath>

namespace {
enum Band { Top, Bottom, Left, Right, BandCount };
}

AlignmentCropPreview::AlignmentCropPreview(const gfx::Rect& frame) : View(frame)
{
    setOpaque(false);
    setBackgroundColor(gfx::Color::clear());
    for (int i = 0; i < BandCount; ++i) {
        auto band = std::make_shared<ui::View>();
        band->setBackgroundColor(gfx::Color::gray(0.5f));
        band->setAlpha(0.5f);
        addSubview(band);
        shading_views_.push_back(band);
    }
}

void AlignmentCropPreview::setCrop_rect(const gfx::Rect& rect)
{
    crop_rect_ = gfx::Rect(std::round(rect.minX()), std::round(rect.minY()), std::round(rect.width()),
                           std::round(rect.height()));
    const gfx::Float x = crop_rect_.minX(), y = crop_rect_.minY(), w = crop_rect_.width(), h = crop_rect_.height();
    const gfx::Size size = bounds().size;
    // The gaps of one and two points leave the outline and its shadow line
    // unshaded. The right band is as wide as the left one: the tool always
    // centres the rectangle horizontally.
    shading_views_[Top]->setFrame(gfx::Rect(0, 0, size.width, y));
    shading_views_[Bottom]->setFrame(gfx::Rect(0, y + h + 1, size.width, size.height - (y + h)));
    shading_views_[Left]->setFrame(gfx::Rect(0, y, x, h + 1));
    shading_views_[Right]->setFrame(gfx::Rect(x + w + 2, y, x, h + 1));
    setNeedsDisplay();
}

void AlignmentCropPreview::drawRect(const gfx::Rect& /*rect*/)
{
    gfx::BitmapContext* context = gfx::currentContext();
    if (!context)
        return;
    const gfx::Float x = crop_rect_.minX(), y = crop_rect_.minY(), w = crop_rect_.width(), h = crop_rect_.height();
    context->saveGState();
    context->setShouldAntialias(false);
    context->setLineWidth(1);
    // White lines, each with a black copy one point right and down.
    for (const gfx::Color& colour : {gfx::Color::white(), gfx::Color::black()}) {
        context->setStrokeColor(colour);
        context->strokeRect(crop_rect_);
        context->strokeLineSegments({{x + w / 3, y},
                                     {x + w / 3, y + h},
                                     {x + 2 * w / 3, y},
                                     {x + 2 * w / 3, y + h},
                                     {x, y + h / 3},
                                     {x + w, y + h / 3},
                                     {x, y + 2 * h / 3},
                                     {x + w, y + 2 * h / 3}});
        context->translateCTM(1, 1);
    }
    context->restoreGState();
}
