// The sign-in screen's interface file: its own navigation bar over the entry
// table, whose header holds the three texts. The header line and the
// directions show while the e-mail is asked for; the secondary text takes
// their place for the password and the new account. The texts keep their
// distance to the header's foot, so that the screen can take the header
// line's height off the header (or give it back) without moving them.

#include "postcard/screens/PCAuthViewController.h"
#include "postcard/screens/PCScreenRegistry.h"
#include "postcard/views/PCViewUtilities.h"

#include "uikit/Nib.h"
#include "uikit/ViewBuilders.h"

namespace {

constexpr ui::Float kAuthHeaderLineHeight = 50;
constexpr ui::Float kAuthDirectionsHeight = 65;

std::shared_ptr<ui::Label> authHeaderText(const ui::Rect& frame, std::string text, const ui::Font& font,
                                          const ui::Color& colour)
{
    auto label = ui::makeLabel(frame, std::move(text), font, colour, ui::TextAlignment::Center);
    label->setNumberOfLines(0);
    label->setShadowColor(ui::Color::white());
    label->setShadowOffset({0, 1});
    label->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleTopMargin);
    return label;
}

std::vector<std::shared_ptr<ui::Responder>> buildAuthView(ui::Responder* owner)
{
    auto* screen = static_cast<PCAuthViewController*>(owner);
    const ui::Rect area = PCViewUtilities::areaWithOwnNavigationBar();
    auto view = std::make_shared<ui::View>(area);
    view->setBackgroundColor(ui::Color::gray(244.f / 255));
    view->setClipsToBounds(true);

    auto bar = std::make_shared<ui::NavigationBar>(ui::Rect(0, 0, area.width(), ui::NavigationBar::kHeight));
    bar->setAutoresizingMask(ui::FlexibleWidth);
    bar->setTintColor(ui::Color::gray(0.91f));

    const ui::Float tableTop = bar->frame().height();
    auto table = std::make_shared<ui::TableView>(ui::Rect(0, tableTop, area.width(), area.height() - tableTop));
    table->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    table->setBackgroundColor(ui::Color::clear());
    table->setDataSource(screen->weakSelf<ui::TableViewDataSource>());
    table->setDelegate(screen->weakSelf<ui::TableViewDelegate>());

    const ui::Float width = area.width();
    auto header = std::make_shared<ui::View>(ui::Rect(0, 0, width, kAuthHeaderLineHeight + kAuthDirectionsHeight + 10));
    const ui::Color ink = ui::Color::rgba(66.f / 255, 67.f / 255, 88.f / 255);
    auto headline = authHeaderText(ui::Rect(10, 0, width - 20, kAuthHeaderLineHeight), "Sign in to print",
                                   ui::Font::boldSystemFont(20), ink);
    auto directions =
        authHeaderText(ui::Rect(10, kAuthHeaderLineHeight, width - 20, kAuthDirectionsHeight),
                       "Enter your email address. If you already have an account we'll ask for your password; if not, "
                       "we'll make you one in a moment.",
                       ui::Font::systemFont(14), ui::Color::gray(134.f / 255));
    auto secondary = authHeaderText(directions->frame(), "", ui::Font::systemFont(14), ui::Color::gray(134.f / 255));
    secondary->setAlpha(0);
    header->addSubview(headline);
    header->addSubview(directions);
    header->addSubview(secondary);
    table->setTableHeaderView(header);

    view->addSubview(table);
    view->addSubview(bar);

    screen->setView(view);
    screen->setNavigationBar(bar);
    screen->setEmailTableView(table);
    screen->setHeaderLabel(headline);
    screen->setDirectionLabel(directions);
    screen->setSecondaryLabel(secondary);
    return {view};
}

}  // namespace

void PCAuthViewController::registerInterface() { PCViewUtilities::registerInterface(kNibName, buildAuthView); }

void PCAuthViewController::registerScreen()
{
    registerInterface();
    PCScreenRegistry::registerMaker(PCScreenRegistry::kAuthView,
                                    [](const PCScreenArguments& arguments) -> std::shared_ptr<ui::ViewController> {
                                        auto screen = PCAuthViewController::create();
                                        screen->setDelegate(arguments.authDelegate);
                                        return screen;
                                    });
}
