#include "postcard/views/PCButtonLook.h"

#include "postcard/views/PCViewUtilities.h"

#include "uikit/Label.h"

namespace {

constexpr int kBackgroundLeftCap = 27;

struct LookParts {
    const char* background;
    ui::Float titleSize;
};

LookParts partsOf(PCButtonLook look)
{
    switch (look) {
    case PCButtonLook::Red: return {"Postcard.framework/Resources/btn_red.png", 18};
    case PCButtonLook::Green: return {"Postcard.framework/Resources/btn_green.png", 18};
    case PCButtonLook::Black: break;
    }
    return {"Postcard.framework/Resources/btn_black.png", 14};
}

}  // namespace

void PCApplyButtonLook(ui::Button& button, PCButtonLook look)
{
    const LookParts parts = partsOf(look);
    button.setTitleColor(ui::Color::white(), ui::ControlStateNormal);
    button.setTitleColor(ui::Color::white(), ui::ControlStateHighlighted);
    button.titleLabel()->setShadowColor(ui::Color::gray(0.06f));
    button.titleLabel()->setShadowOffset({0, -1});
    button.titleLabel()->setFont(ui::Font::boldSystemFont(parts.titleSize));
    button.setBackgroundImage(PCViewUtilities::stretchableImageNamed(parts.background, kBackgroundLeftCap, 0),
                              ui::ControlStateNormal);
}
