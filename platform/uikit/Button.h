#pragma once

#include "uikit/Control.h"
#include "uikit/DrawnView.h"
#include "uikit/ImageView.h"
#include "uikit/Label.h"

#include "graphics/Image.h"

#include <map>
#include <memory>
#include <string>

namespace ui {

enum class ButtonType {
    Custom = 0,
    RoundedRect = 1,
    DetailDisclosure = 2,
    InfoLight = 3,
    InfoDark = 4,
    ContactAdd = 5
};

// A push button: a background image, an image and a title, each chosen by
// the control state (falling back to the normal state's), laid out centred
// in the bounds less the content insets.
class Button : public Control {
public:
    static std::shared_ptr<Button> buttonWithType(ButtonType type);
    explicit Button(const Rect& frame = Rect(), ButtonType type = ButtonType::Custom);

    ButtonType buttonType() const { return type_; }

    void setTitle(const std::string& title, unsigned state = ControlStateNormal);
    std::string titleForState(unsigned state) const;
    void setTitleColor(const Color& color, unsigned state = ControlStateNormal);
    Color titleColorForState(unsigned state) const;
    void setImage(gfx::ImageRef image, unsigned state = ControlStateNormal);
    gfx::ImageRef imageForState(unsigned state) const;
    void setBackgroundImage(gfx::ImageRef image, unsigned state = ControlStateNormal);
    gfx::ImageRef backgroundImageForState(unsigned state) const;

    std::string currentTitle() const { return titleForState(state()); }
    Color currentTitleColor() const { return titleColorForState(state()); }
    gfx::ImageRef currentImage() const { return imageForState(state()); }
    gfx::ImageRef currentBackgroundImage() const { return backgroundImageForState(state()); }

    Label* titleLabel() const { return titleLabel_.get(); }
    ImageView* imageView() const { return imageView_.get(); }

    EdgeInsets contentEdgeInsets() const { return contentEdgeInsets_; }
    void setContentEdgeInsets(const EdgeInsets& e);
    EdgeInsets titleEdgeInsets() const { return titleEdgeInsets_; }
    void setTitleEdgeInsets(const EdgeInsets& e);
    EdgeInsets imageEdgeInsets() const { return imageEdgeInsets_; }
    void setImageEdgeInsets(const EdgeInsets& e);
    // Without an image for the highlighted state, the normal one is shown darker.
    bool adjustsImageWhenHighlighted() const { return adjustsImageWhenHighlighted_; }
    void setAdjustsImageWhenHighlighted(bool on);
    bool adjustsImageWhenDisabled() const { return adjustsImageWhenDisabled_; }
    void setAdjustsImageWhenDisabled(bool on);
    // A soft white glow over the button's centre while it is highlighted.
    bool showsTouchWhenHighlighted() const { return glowView_ != nullptr; }
    void setShowsTouchWhenHighlighted(bool on);
    // The glow, while the button shows touches (hidden unless highlighted).
    View* touchGlowView() const { return glowView_.get(); }

    void layoutSubviews() override;
    Size sizeThatFits(Size size) const override;

protected:
    void stateDidChange() override;

private:
    template <class V>
    static const V* lookup(const std::map<unsigned, V>& m, unsigned state);
    void refresh();

    ButtonType type_;
    std::map<unsigned, std::string> titles_;
    std::map<unsigned, Color> titleColors_;
    std::map<unsigned, gfx::ImageRef> images_;
    std::map<unsigned, gfx::ImageRef> backgroundImages_;
    std::shared_ptr<ImageView> backgroundView_;
    std::shared_ptr<ImageView> imageView_;
    std::shared_ptr<Label> titleLabel_;
    std::shared_ptr<View> glowView_;
    EdgeInsets contentEdgeInsets_, titleEdgeInsets_, imageEdgeInsets_;
    bool adjustsImageWhenHighlighted_ = true;
    bool adjustsImageWhenDisabled_ = true;
    // The darkened copy shown while highlighted, made once per source image.
    gfx::ImageRef darkenedSource_, darkened_;
};

// A copy of the image with its colours darkened (alpha kept).
gfx::ImageRef darkenedImage(const gfx::ImageRef& image, float factor);

}  // namespace ui
