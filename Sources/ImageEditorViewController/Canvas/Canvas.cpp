#include "ImageEditorViewController/Canvas/Canvas.h"

#include "foundation/Log.h"
#include "graphics/ImageContext.h"
#include "graphics/UIImage+VUZOptimizations.h"
#include "uikit/Touch.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

// Textures are reduced to fit this box: a bigger one costs memory without
// showing more on the canvas.
constexpr int kMaxTextureWidth = 1600;
constexpr int kMaxTextureHeight = 1200;
const gfx::Size kTileSize{128, 128};
// The dodge tool's stamp: a light grey multiplied in.
constexpr float kDodgeGrey = 0.97f;
constexpr double kMinimumStampSpacing = 0.5;

}  // namespace

Canvas::Canvas(const gfx::Rect& frame)
    : View(frame), cur_texture_image_holder_(kTileSize), back_texture_image_holder_(kTileSize)
{
    View::setContentScaleFactor(1);
    reinitialize();
    // The view owns the handler, so `this` outlives it.
    setFrameSizeChangeHandler([this](gfx::Size) { reinitialize(); });
}

void Canvas::awakeFromNib() { reinitialize(); }

void Canvas::setContentScaleFactor(float /*scale*/) { View::setContentScaleFactor(1); }

void Canvas::reinitialize()
{
    release_offscreen_context();
    const gfx::Size size = bounds().size;
    const int width = int(size.width), height = int(size.height);
    first_draw_ = true;
    display_transform_ = gfx::AffineTransform{1, 0, 0, -1, 0, gfx::Float(height)};
    cur_texture_image_holder_ = FastSubimageImageHolder(kTileSize);
    back_texture_image_holder_ = FastSubimageImageHolder(kTileSize);
    if (width <= 0 || height <= 0)
        return;
    auto made = gfx::BitmapContext::create(width, height, gfx::AlphaInfo::PremultipliedLast);
    if (!made.ok()) {
        fnd::log("Canvas of " + std::to_string(width) + " x " + std::to_string(height) +
                 " has no bitmap: " + made.error().localizedDescription());
        return;
    }
    offscreen_context_ = made.value();
    offscreen_context_->concatCTM(display_transform_);
}

void Canvas::release_offscreen_context() { offscreen_context_.reset(); }

void Canvas::setCur_texture(gfx::ImageRef texture)
{
    if (texture && (texture->pixelWidth() > kMaxTextureWidth || texture->pixelHeight() > kMaxTextureHeight))
        texture = UIImageVUZOptimizations::scaleAndRotateImage(texture, kMaxTextureHeight, kMaxTextureWidth);
    cur_texture_ = std::move(texture);
    cur_texture_size_ = cur_texture_
        ? gfx::Size{gfx::Float(cur_texture_->pixelWidth()), gfx::Float(cur_texture_->pixelHeight())}
        : gfx::Size{};
    cur_texture_upright_ = cur_texture_ ? cur_texture_->uprightBitmap() : nullptr;
    cur_texture_prepared_ = cur_texture_upright_ ? gfx::PreparedBitmap::make(*cur_texture_upright_) : nullptr;
    cur_texture_image_holder_.setImage(cur_texture_);
}

void Canvas::setBack_texture(gfx::ImageRef texture)
{
    back_texture_ = std::move(texture);
    back_texture_image_holder_.setImage(back_texture_);
    first_draw_ = true;
    setNeedsDisplay();
}

void Canvas::setImg_mask(gfx::ImageRef mask)
{
    img_mask_ = std::move(mask);
    img_mask_upright_ = img_mask_ ? img_mask_->uprightBitmap() : nullptr;
}

void Canvas::clear()
{
    did_painting_begin_ = false;
    if (!offscreen_context_)
        return;
    gfx::BitmapContext& context = *offscreen_context_;
    const gfx::Rect all(gfx::Point{}, bounds().size);
    context.clearRect(all);
    if (back_texture_)
        back_texture_->drawInContext(context, all);
}

void Canvas::set_image(const gfx::ImageRef& image)
{
    clear();
    if (image)
        draw_with_texture(image, gfx::Rect(gfx::Point{}, bounds().size), false);
    setNeedsDisplay();
}

gfx::ImageRef Canvas::get_image() const
{
    if (!offscreen_context_)
        return nullptr;
    // Row 0 of the bitmap is the canvas's top: the copy is upright as it is.
    return gfx::Image::make(offscreen_context_->makeImage());
}

void Canvas::drawRect(const gfx::Rect& rect)
{
    if (first_draw_) {
        clear();
        first_draw_ = false;
    }
    gfx::BitmapContext* target = gfx::currentContext();
    if (!target || !offscreen_context_)
        return;
    // Only the dirty part of the bitmap, wrapped without a copy.
    const gfx::Rect part = rect.integral().intersection(
        gfx::Rect(0, 0, gfx::Float(offscreen_context_->width()), gfx::Float(offscreen_context_->height())));
    if (part.isNull() || part.isEmpty())
        return;
    const uint8_t* first =
        offscreen_context_->data() + size_t(part.minY()) * offscreen_context_->bytesPerRow() + size_t(part.minX()) * 4;
    auto wrapped = gfx::Bitmap::wrap(int(part.width()), int(part.height()), offscreen_context_->alphaInfo(), first,
                                     offscreen_context_->bytesPerRow(), {});
    if (wrapped.ok())
        gfx::Image::make(wrapped.value())->drawInContext(*target, part);
}

void Canvas::clipToBrush(gfx::BitmapContext& context, const gfx::Rect& rect) const
{
    if (!img_mask_upright_) {
        context.clipToRect(rect);
        return;
    }
    // clipToMask lays the mask with its top at the rectangle's maxY, the
    // bottom in this y-down space: flip about the rectangle's middle so that
    // the brush shows upright, then back.
    const gfx::Float flipAt = rect.minY() + rect.maxY();
    context.translateCTM(0, flipAt);
    context.scaleCTM(1, -1);
    context.clipToMask(rect, *img_mask_upright_);
    context.scaleCTM(1, -1);
    context.translateCTM(0, -flipAt);
}

void Canvas::draw_with_texture(const gfx::ImageRef& texture, const gfx::Rect& rect, bool use_brush)
{
    if (!did_painting_begin_) {
        did_painting_begin_ = true;
        if (auto d = delegate())
            d->canvas_painting_did_begin(*this);
    }
    if (!offscreen_context_ || !texture)
        return;
    const bool isCurrent = texture == cur_texture_;
    const gfx::BitmapRef upright = isCurrent ? cur_texture_upright_ : texture->uprightBitmap();
    if (!upright)
        return;
    const gfx::Size textureSize =
        isCurrent ? cur_texture_size_ : gfx::Size{gfx::Float(upright->width()), gfx::Float(upright->height())};
    if (!(textureSize.width > 0 && textureSize.height > 0))
        return;
    // Texture pixels map to the canvas scaled by canvas / texture size: the
    // part under `rect` lands stretched on `rect`. Drawing the whole mapping
    // clipped to `rect` samples only that part.
    const gfx::Size canvas = bounds().size;
    const gfx::Float sx = canvas.width / textureSize.width, sy = canvas.height / textureSize.height;
    gfx::BitmapContext& context = *offscreen_context_;
    context.saveGState();
    if (use_brush)
        clipToBrush(context, rect);
    else
        context.clipToRect(rect);
    context.drawBitmap(*upright, gfx::AffineTransform{sx, 0, 0, sy, 0, 0},
                       isCurrent ? cur_texture_prepared_.get() : nullptr);
    context.restoreGState();
}

void Canvas::draw_with_tool_in_rect(const gfx::Rect& rect)
{
    if (offscreen_context_ && dynamic_cast<PainterToolDodge*>(cur_tool_.get())) {
        gfx::BitmapContext& context = *offscreen_context_;
        context.saveGState();
        clipToBrush(context, rect);
        context.setBlendMode(gfx::BlendMode::Multiply);
        context.setFillColor(gfx::Color::rgba(kDodgeGrey, kDodgeGrey, kDodgeGrey, 1));
        context.fillRect(rect);
        context.restoreGState();
    }
    setNeedsDisplayInRect(rect);
}

void Canvas::stampAt(gfx::Point p)
{
    const float r = draw_radius_;
    const gfx::Rect square(p.x - r, p.y - r, 2 * r, 2 * r);
    if (cur_texture_)
        draw_with_texture(cur_texture_, square, true);
    else if (cur_tool_)
        draw_with_tool_in_rect(square);
    setNeedsDisplayInRect(square);
}

void Canvas::touchesBegan(const ui::TouchSet& /*touches*/, const ui::Event& /*event*/) { need_interpolate_ = false; }

void Canvas::touchesMoved(const ui::TouchSet& touches, const ui::Event& /*event*/)
{
    const ui::Touch* touch = touches.anyObject();
    if (!touch)
        return;
    const gfx::Point at = touch->locationInView(this);
    const gfx::Point p{std::floor(at.x), std::floor(at.y)};
    // Stepping by a radius of 0 would never reach the point (and its stamps
    // are empty); a tiny radius steps by half a pixel, not by millions of stamps.
    if (need_interpolate_ && draw_radius_ > 0) {
        // Stamps every radius from the previous stamp up to the new point.
        const gfx::Point q = previous_touch_position_;
        const double dx = std::fabs(double(p.x) - q.x), dy = std::fabs(double(p.y) - q.y);
        const double n = std::hypot(dx, dy) / std::max(double(draw_radius_), kMinimumStampSpacing);
        if (n - 1 > 0) {
            const double stepX = (q.x < p.x ? 1 : -1) * dx / n;
            const double stepY = (q.y < p.y ? 1 : (q.y > p.y ? -1 : 0)) * dy / n;
            for (int k = 1;; ++k) {
                stampAt(gfx::Point{gfx::Float(q.x + k * stepX), gfx::Float(q.y + k * stepY)});
                if (k >= n - 1)
                    break;
            }
        }
    } else if (!need_interpolate_) {
        need_interpolate_ = true;
    }
    previous_touch_position_ = p;
    stampAt(p);
}
