#include "uikit/Button.h"

#include "graphics/Bitmap.h"

#include <algorithm>
#include <cmath>

namespace ui {

gfx::ImageRef darkenedImage(const gfx::ImageRef& image, float factor)
{
    if (!image)
        return nullptr;
    const gfx::Bitmap& b = *image->bitmap();
    std::vector<uint8_t> px = b.pixels(gfx::AlphaInfo::PremultipliedFirst);
    for (size_t i = 0; i + 3 < px.size(); i += 4)
        for (size_t k = 1; k < 4; ++k)
            px[i + k] = uint8_t(std::lround(px[i + k] * factor));
    auto made = gfx::Bitmap::create(b.width(), b.height(), gfx::AlphaInfo::PremultipliedFirst, std::move(px));
    if (!made)
        return image;
    return gfx::Image::make(made.value(), image->scale(), image->orientation());
}

std::shared_ptr<Button> Button::buttonWithType(ButtonType type) { return std::make_shared<Button>(Rect(), type); }

Button::Button(const Rect& frame, ButtonType type) : Control(frame), type_(type)
{
    setOpaque(false);
    backgroundView_ = std::make_shared<ImageView>(Rect());
    imageView_ = std::make_shared<ImageView>(Rect());
    imageView_->setContentMode(ContentMode::Center);
    titleLabel_ = std::make_shared<Label>(Rect());
    titleLabel_->setBackgroundColor(Color::clear());
    titleLabel_->setFont(Font::boldSystemFont(15));
    titleLabel_->setTextAlignment(TextAlignment::Center);
    titleLabel_->setLineBreakMode(LineBreakMode::MiddleTruncation);
    addSubview(backgroundView_);
    addSubview(imageView_);
    addSubview(titleLabel_);
    if (type == ButtonType::RoundedRect) {
        layer().setCornerRadius(8);
        layer().setBorderWidth(1);
        layer().setBorderColor(Color::rgba(0.55f, 0.55f, 0.6f, 1));
        setBackgroundColor(Color::white());
        titleColors_[ControlStateNormal] = Color::rgba(0.22f, 0.33f, 0.53f, 1);
        titleColors_[ControlStateHighlighted] = Color::white();
    } else {
        titleColors_[ControlStateNormal] = Color::white();
    }
    refresh();
}

template <class V>
const V* Button::lookup(const std::map<unsigned, V>& m, unsigned state)
{
    auto it = m.find(state);
    if (it != m.end())
        return &it->second;
    // Selected and highlighted together falls back to selected, then to normal.
    if ((state & ControlStateSelected) && (state & ControlStateHighlighted)) {
        it = m.find(ControlStateSelected);
        if (it != m.end())
            return &it->second;
    }
    it = m.find(ControlStateNormal);
    return it != m.end() ? &it->second : nullptr;
}

void Button::setTitle(const std::string& title, unsigned state)
{
    titles_[state] = title;
    refresh();
}

std::string Button::titleForState(unsigned state) const
{
    const std::string* t = lookup(titles_, state);
    return t ? *t : std::string();
}

void Button::setTitleColor(const Color& color, unsigned state)
{
    titleColors_[state] = color;
    refresh();
}

Color Button::titleColorForState(unsigned state) const
{
    const Color* c = lookup(titleColors_, state);
    return c ? *c : Color::white();
}

void Button::setImage(gfx::ImageRef image, unsigned state)
{
    images_[state] = std::move(image);
    refresh();
}

gfx::ImageRef Button::imageForState(unsigned state) const
{
    const gfx::ImageRef* i = lookup(images_, state);
    return i ? *i : nullptr;
}

void Button::setBackgroundImage(gfx::ImageRef image, unsigned state)
{
    backgroundImages_[state] = std::move(image);
    refresh();
}

gfx::ImageRef Button::backgroundImageForState(unsigned state) const
{
    const gfx::ImageRef* i = lookup(backgroundImages_, state);
    return i ? *i : nullptr;
}

void Button::setContentEdgeInsets(const EdgeInsets& e)
{
    contentEdgeInsets_ = e;
    setNeedsLayout();
}

void Button::setTitleEdgeInsets(const EdgeInsets& e)
{
    titleEdgeInsets_ = e;
    setNeedsLayout();
}

void Button::setImageEdgeInsets(const EdgeInsets& e)
{
    imageEdgeInsets_ = e;
    setNeedsLayout();
}

void Button::setAdjustsImageWhenHighlighted(bool on)
{
    adjustsImageWhenHighlighted_ = on;
    refresh();
}

void Button::setAdjustsImageWhenDisabled(bool on)
{
    adjustsImageWhenDisabled_ = on;
    refresh();
}

void Button::stateDidChange() { refresh(); }

void Button::refresh()
{
    const unsigned s = state();
    titleLabel_->setText(titleForState(s));
    titleLabel_->setTextColor(titleColorForState(s));
    if (type_ == ButtonType::RoundedRect)
        setBackgroundColor(isHighlighted() ? Color::rgba(0.2f, 0.45f, 0.9f, 1) : Color::white());

    gfx::ImageRef image = imageForState(s);
    gfx::ImageRef background = backgroundImageForState(s);
    const bool highlightedOwn = images_.count(s) != 0;
    const bool backgroundOwn = backgroundImages_.count(s) != 0;
    if (isHighlighted() && adjustsImageWhenHighlighted_) {
        // Darken what shows when this state has no picture of its own.
        auto darken = [this](const gfx::ImageRef& source) {
            if (darkenedSource_ != source) {
                darkenedSource_ = source;
                darkened_ = darkenedImage(source, 0.55f);
            }
            return darkened_;
        };
        if (image && !highlightedOwn)
            image = darken(image);
        else if (!image && background && !backgroundOwn)
            background = darken(background);
    }
    backgroundView_->setImage(background);
    imageView_->setImage(image);
    const float dim = (!isEnabled() && adjustsImageWhenDisabled_) ? 0.5f : 1.0f;
    imageView_->setAlpha(dim);
    backgroundView_->setAlpha(dim);
    if (glowView_)
        glowView_->setHidden(!isHighlighted());
    setNeedsLayout();
}

void Button::setShowsTouchWhenHighlighted(bool on)
{
    if (on == showsTouchWhenHighlighted())
        return;
    if (!on) {
        glowView_->removeFromSuperview();
        glowView_.reset();
        return;
    }
    auto glow = std::make_shared<DrawnView>(Rect(), [](gfx::BitmapContext& context, const Rect& bounds) {
        const Point centre{bounds.midX(), bounds.midY()};
        const gfx::Gradient gradient{{Color::rgba(1, 1, 1, 0.9f), Color::rgba(1, 1, 1, 0)}, {}};
        context.drawRadialGradient(gradient, centre, 0, centre, bounds.width() / 2, 0);
    });
    glow->setUserInteractionEnabled(false);
    glowView_ = std::move(glow);
    addSubview(glowView_);
    refresh();
}

void Button::layoutSubviews()
{
    const Rect b = bounds();
    backgroundView_->setFrame(b);
    const Rect content = insetRect(b, contentEdgeInsets_);
    const gfx::ImageRef& image = imageView_->image();
    Size imageSize = image ? image->size() : Size{};
    const bool hasTitle = !titleLabel_->text().empty();
    Size titleSize = hasTitle ? titleLabel_->sizeThatFits(content.size) : Size{};
    titleSize.width = std::min(titleSize.width, std::max<Float>(0, content.width() - imageSize.width));
    titleSize.height = std::min(titleSize.height, content.height());
    imageSize.width = std::min(imageSize.width, content.width());
    imageSize.height = std::min(imageSize.height, content.height());
    // Image then title, side by side, centred as one block.
    const Float total = imageSize.width + titleSize.width;
    Float x = content.origin.x + std::round((content.width() - total) / 2);
    Rect imageFrame(x, content.origin.y + std::round((content.height() - imageSize.height) / 2), imageSize.width,
                    imageSize.height);
    Rect titleFrame(x + imageSize.width, content.origin.y + std::round((content.height() - titleSize.height) / 2),
                    titleSize.width, titleSize.height);
    imageView_->setFrame(insetRect(imageFrame, imageEdgeInsets_));
    titleLabel_->setFrame(insetRect(titleFrame, titleEdgeInsets_));
    if (glowView_) {
        // A circle of the touch's size over the centre, reaching past small buttons.
        constexpr Float kGlowDiameter = 40;
        glowView_->setFrame(
            Rect(b.midX() - kGlowDiameter / 2, b.midY() - kGlowDiameter / 2, kGlowDiameter, kGlowDiameter));
    }
}

Size Button::sizeThatFits(Size /*size*/) const
{
    const gfx::ImageRef image = currentImage();
    const gfx::ImageRef background = currentBackgroundImage();
    Size s = image ? image->size() : Size{};
    if (!titleLabel_->text().empty()) {
        Size t = titleLabel_->sizeThatFits(Size{});
        s.width += t.width;
        s.height = std::max(s.height, t.height);
    }
    s.width += contentEdgeInsets_.left + contentEdgeInsets_.right;
    s.height += contentEdgeInsets_.top + contentEdgeInsets_.bottom;
    if (background) {
        s.width = std::max(s.width, background->size().width);
        s.height = std::max(s.height, background->size().height);
    }
    return s;
}

}  // namespace ui
