#include "postcard/views/PCViewUtilities.h"

#include "uikit/Device.h"

#include "graphics/Text.h"
#include "uikit/Label.h"

#include <algorithm>

namespace {

constexpr ui::Float kButtonHeight = 29;

ui::Font titleFont() { return ui::Font::boldSystemFont(12); }

ui::Float titleWidth(const std::string& title) { return gfx::sizeWithFont(title, titleFont()).width; }

std::shared_ptr<ui::Button> barButton(const std::string& title, ui::Float width, const char* background, int leftCap,
                                      const PCViewUtilities::Action& action)
{
    auto button = std::make_shared<ui::Button>(ui::Rect(0, 0, width, kButtonHeight));
    button->setBackgroundImage(PCViewUtilities::stretchableImageNamed(background, leftCap, 0));
    button->setTitle(title);
    button->titleLabel()->setFont(titleFont());
    button->setTitleColor(ui::Color::gray(0.21f));
    button->titleLabel()->setShadowColor(ui::Color::white());
    button->titleLabel()->setShadowOffset({0, 1});
    button->addAction([action](ui::Control*, const ui::Event*) { action(); }, ui::ControlEventTouchUpInside);
    return button;
}

}  // namespace

gfx::ImageRef PCViewUtilities::stretchableImageNamed(std::string_view name, int leftCap, int topCap)
{
    const gfx::ImageRef image = gfx::Image::named(name);
    return image ? image->stretchableImageWithLeftCapWidth(leftCap, topCap) : nullptr;
}

void PCViewUtilities::setNavigationLabelForItem(ui::NavigationItem& item, const std::string& title)
{
    auto label = std::make_shared<ui::Label>();
    label->setFont(ui::Font::boldSystemFont(20));
    label->setBackgroundColor(ui::Color::clear());
    label->setTextColor(ui::Color::rgba(1, 0, 22.0f / 255));
    label->setShadowColor(ui::Color::white());
    label->setShadowOffset({0, 1});
    label->setTextAlignment(ui::TextAlignment::Center);
    label->setAutoresizingMask(ui::FlexibleWidth);
    label->setText(title);
    label->sizeToFit();
    const ui::Size size = label->frame().size;
    auto container = std::make_shared<ui::View>(ui::Rect(0, 0, size.width, size.height + 3));
    container->addSubview(label);
    item.setTitleView(container);
}

void PCViewUtilities::setNavigationLabelForViewController(ui::ViewController& controller)
{
    ui::NavigationItem& item = controller.navigationItem();
    setNavigationLabelForItem(item, item.title());
}

void PCViewUtilities::setNavigationLabelForViewController(ui::ViewController& controller, const std::string& title)
{
    setNavigationLabelForItem(controller.navigationItem(), title);
}

std::shared_ptr<ui::Button> PCViewUtilities::navigationButtonForTitle(const std::string& title, Action action)
{
    return barButton(title, std::max<ui::Float>(54, titleWidth(title) + 16), kNavigationBarButtonImage, 5, action);
}

std::shared_ptr<ui::Button> PCViewUtilities::navigationDoneButtonForTitle(const std::string& title, Action action)
{
    auto button = navigationButtonForTitle(title, std::move(action));
    button->setBackgroundImage(stretchableImageNamed(kNavigationBarDoneButtonImage, 5, 0));
    button->setTitleColor(ui::Color::white());
    button->titleLabel()->setShadowColor(ui::Color::gray(0.25f));
    button->titleLabel()->setShadowOffset({0, -1});
    return button;
}

std::shared_ptr<ui::Button> PCViewUtilities::navigationBackButtonForTitle(const std::string& title, Action action)
{
    auto button = barButton(title, titleWidth(title) + 22, kNavigationBarBackButtonImage, 14, action);
    // The title sits between the arrow (14 points) and the right end (8): the
    // button is exactly that much wider than its title, so the title keeps
    // its whole width in the space left.
    button->setContentEdgeInsets({0, 14, 0, 8});
    return button;
}

std::shared_ptr<ui::BarButtonItem> PCViewUtilities::orderButtonItem(Action action)
{
    auto button = std::make_shared<ui::Button>(ui::Rect(0, 0, 68, kButtonHeight));
    button->setBackgroundImage(gfx::Image::named(kOrderButtonImage));
    button->addAction([action = std::move(action)](ui::Control*, const ui::Event*) { action(); },
                      ui::ControlEventTouchUpInside);
    return std::make_shared<ui::BarButtonItem>(button);
}

bool PCViewUtilities::isPad()
{
    return ui::Device::currentDevice().userInterfaceIdiom() == ui::UserInterfaceIdiom::Pad;
}

ui::Rect PCViewUtilities::areaBelowNavigationBar()
{
    return isPad() ? ui::Rect(0, 0, 540, 576) : ui::Rect(0, 0, 320, 416);
}

ui::Rect PCViewUtilities::areaWithOwnNavigationBar()
{
    return isPad() ? ui::Rect(0, 0, 540, 620) : ui::Rect(0, 0, 320, 460);
}

void PCViewUtilities::registerInterface(const std::string& name, ui::Nib::Builder builder)
{
    if (!ui::Nib::exists(name))
        ui::Nib::registerBuilder(name, std::move(builder));
}

PCViewUtilities::KeyboardBar PCViewUtilities::keyboardBar(std::shared_ptr<ui::BarButtonItem> done)
{
    KeyboardBar made;
    made.bar = std::make_shared<ui::Toolbar>(ui::Rect(0, 0, 320, 44));
    made.bar->setBarStyle(ui::BarStyle::BlackTranslucent);
    made.previousNext = std::make_shared<ui::SegmentedControl>(std::vector<std::string>{"Previous", "Next"});
    made.previousNext->setFrame(ui::Rect(0, 0, 150, 30));
    made.previousNext->setMomentary(true);
    made.previousNext->setSegmentedControlStyle(ui::SegmentedControlStyle::Bar);
    made.previousNext->setTintColor(ui::Color::gray(0.1f));
    made.bar->setItems(
        {std::make_shared<ui::BarButtonItem>(made.previousNext), ui::BarButtonItem::flexibleSpace(), std::move(done)});
    return made;
}
