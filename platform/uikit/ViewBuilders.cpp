#include "uikit/ViewBuilders.h"

namespace ui {

std::shared_ptr<Label> makeLabel(const Rect& frame, std::string text, const Font& font, const Color& textColor,
                                 TextAlignment alignment)
{
    auto label = std::make_shared<Label>(frame);
    label->setBackgroundColor(Color::clear());
    label->setFont(font);
    label->setTextColor(textColor);
    label->setTextAlignment(alignment);
    label->setText(std::move(text));
    return label;
}

std::shared_ptr<Button> makeButton(const Rect& frame, const std::string& title, const Font& font,
                                   const Color& titleColor)
{
    auto button = std::make_shared<Button>(frame);
    button->setTitle(title);
    button->setTitleColor(titleColor);
    button->titleLabel()->setFont(font);
    return button;
}

std::shared_ptr<Button> makeImageButton(const Rect& frame, std::string_view imageName)
{
    auto button = std::make_shared<Button>(frame);
    button->setImage(gfx::Image::named(imageName));
    return button;
}

std::shared_ptr<ImageView> makeImageView(const Rect& frame, gfx::ImageRef image)
{
    auto view = std::make_shared<ImageView>(frame);
    view->setImage(std::move(image));
    return view;
}

std::shared_ptr<ImageView> makeImageView(const Rect& frame, std::string_view imageName)
{
    return makeImageView(frame, gfx::Image::named(imageName));
}

}  // namespace ui
