// The recipient list's interface file: the add button over the list, the
// list, the continue button at the foot, and the footer shown under the
// host's recipients while the service's address book is on its way.

#include "postcard/screens/PCContactsViewController.h"
#include "postcard/screens/PCScreenRegistry.h"
#include "postcard/session/PCOrderManager.h"
#include "postcard/views/PCBlackButton.h"
#include "postcard/views/PCGreenButton.h"
#include "postcard/views/PCViewUtilities.h"

#include "uikit/ActivityIndicatorView.h"
#include "uikit/Nib.h"
#include "uikit/ViewBuilders.h"

namespace {

constexpr ui::Float kHeaderHeight = 60;
constexpr ui::Float kFooterHeight = 44;
constexpr ui::Float kContinueAreaHeight = 60;

std::shared_ptr<ui::View> buildHeader(PCContactsViewController* screen, ui::Float width)
{
    auto header = std::make_shared<ui::View>(ui::Rect(0, 0, width, kHeaderHeight));
    auto add = std::make_shared<PCBlackButton>(ui::Rect((width - 300) / 2, 8, 300, 46));
    add->awakeFromNib();
    add->setTitle("Add a New Recipient");
    add->setAutoresizingMask(ui::FlexibleLeftMargin | ui::FlexibleRightMargin);
    add->addTarget(screen, &PCContactsViewController::addButtonTouched, ui::ControlEventTouchUpInside);
    header->addSubview(add);
    return header;
}

// A turning spinner and a line under the host's recipients.
std::shared_ptr<ui::View> buildFooter(ui::Float width)
{
    auto footer = std::make_shared<ui::View>(ui::Rect(0, 0, width, kFooterHeight));
    auto spinner = std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorViewStyle::Gray);
    spinner->setCenter({width / 2 - 110, kFooterHeight / 2});
    spinner->setAutoresizingMask(ui::FlexibleLeftMargin | ui::FlexibleRightMargin);
    spinner->startAnimating();
    footer->addSubview(spinner);
    auto label = ui::makeLabel(ui::Rect(width / 2 - 95, 0, 220, kFooterHeight), "Loading your address book...",
                               ui::Font::systemFont(14), ui::Color::gray(0.45f));
    label->setAutoresizingMask(ui::FlexibleLeftMargin | ui::FlexibleRightMargin);
    footer->addSubview(label);
    return footer;
}

std::vector<std::shared_ptr<ui::Responder>> buildContactsView(ui::Responder* owner)
{
    auto* screen = static_cast<PCContactsViewController*>(owner);
    const ui::Rect area = PCViewUtilities::areaBelowNavigationBar();
    auto view = std::make_shared<ui::View>(area);
    view->setBackgroundColor(ui::Color::gray(0.93f));

    auto table = std::make_shared<ui::TableView>(ui::Rect(0, 0, area.width(), area.height() - kContinueAreaHeight),
                                                 ui::TableViewStyle::Plain);
    table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    table->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    table->setTableHeaderView(buildHeader(screen, area.width()));
    table->setDataSource(screen->weakSelf<ui::TableViewDataSource>());
    table->setDelegate(screen->weakSelf<ui::TableViewDelegate>());
    view->addSubview(table);

    auto next = std::make_shared<PCGreenButton>(ui::Rect(10, area.height() - 52, area.width() - 20, 44));
    next->awakeFromNib();
    next->setAutoresizingMask(ui::FlexibleTopMargin | ui::FlexibleWidth);
    next->addTarget(screen, &PCContactsViewController::continueButtonTouched, ui::ControlEventTouchUpInside);
    view->addSubview(next);

    screen->setView(view);
    screen->setTableView(table);
    screen->setContinueButton(next);
    screen->setFooterView(buildFooter(area.width()));
    return {view};
}

}  // namespace

void PCContactsViewController::registerInterface() { PCViewUtilities::registerInterface(kNibName, buildContactsView); }

void PCContactsViewController::registerScreen()
{
    registerInterface();
    PCScreenRegistry::registerMaker(PCScreenRegistry::kContactsViewController,
                                    [](const PCScreenArguments& arguments) -> std::shared_ptr<ui::ViewController> {
                                        auto order =
                                            arguments.orderManager ? arguments.orderManager : PCOrderManager::init();
                                        return PCContactsViewController::initWithOrderManager(std::move(order));
                                    });
}
