#include "postcard/views/PCOrderTextField.h"

#include "postcard/views/PCPlaceholderDrawing.h"
#include "postcard/views/PCViewUtilities.h"

namespace {

constexpr int kBackgroundLeftCap = 10;
constexpr int kBackgroundTopCap = 18;

}  // namespace

std::shared_ptr<PCOrderTextField> PCOrderTextField::initWithFrame(const ui::Rect& frame,
                                                                  std::weak_ptr<ui::TextFieldDelegate> delegate)
{
    return std::make_shared<PCOrderTextField>(frame, std::move(delegate));
}

PCOrderTextField::PCOrderTextField(const ui::Rect& frame, std::weak_ptr<ui::TextFieldDelegate> delegate)
    : ui::TextField(frame)
{
    setAutocapitalizationType(ui::TextAutocapitalizationType::None);
    setAutocorrectionType(ui::TextAutocorrectionType::No);
    setClearButtonMode(ui::TextFieldViewMode::WhileEditing);
    setDelegate(std::move(delegate));
    setFont(ui::Font::systemFont(14));
    setBackground(backgroundImage());
}

gfx::ImageRef PCOrderTextField::backgroundImage()
{
    return PCViewUtilities::stretchableImageNamed(kBackgroundImage, kBackgroundLeftCap, kBackgroundTopCap);
}

ui::Rect PCOrderTextField::textRectForBounds(const ui::Rect& bounds) const
{
    return {bounds.origin.x + kTextInset, bounds.origin.y, bounds.size.width - 2 * kTextInset, bounds.size.height};
}

ui::Rect PCOrderTextField::editingRectForBounds(const ui::Rect& bounds) const
{
    ui::Rect rect = textRectForBounds(bounds);
    rect.size.width -= kClearButtonRoom;
    return rect;
}

ui::Rect PCOrderTextField::rightViewRectForBounds(const ui::Rect& bounds) const
{
    const ui::Rect atTheEdge = ui::TextField::rightViewRectForBounds(bounds);
    return {atTheEdge.origin.x - kRightViewInset, atTheEdge.origin.y, atTheEdge.size.width, atTheEdge.size.height};
}

void PCOrderTextField::drawPlaceholderInRect(const ui::Rect& rect)
{
    PCDrawPlaceholder(placeholder(), rect, gfx::Font::named("Helvetica-Oblique", font().size), ui::Color::gray(0.5f),
                      textAlignment());
}
