// The order screen's and the confirmation's interface files. The order
// screen is a list of the recipients under a header: the total on top, the
// payment block (added by the screen) and below it the card's preview over
// the list's caption; the green order button sits in the strip at the foot.
// The list keeps the phone's width on the pad too, centred in the card, as
// its rows are laid out for it. The confirmation carries its own navigation
// bar, since it is shown on its own, and a finish button.

#include "postcard/screens/PCOrderConfirmationViewController.h"
#include "postcard/screens/PCOrderViewController.h"
#include "postcard/screens/PCScreenRegistry.h"
#include "postcard/views/PCGreenButton.h"
#include "postcard/views/PCProductView.h"
#include "postcard/views/PCViewUtilities.h"

#include "uikit/Nib.h"
#include "uikit/ViewBuilders.h"

namespace {

constexpr ui::Float kOrderListWidth = 320;
constexpr ui::Float kOrderFootHeight = 60;
constexpr ui::Float kOrderTotalHeight = 50;
constexpr ui::Float kOrderCaptionHeight = 30;

std::shared_ptr<PCGreenButton> makeFootButton(const ui::Rect& area, const std::string& title)
{
    auto button =
        std::make_shared<PCGreenButton>(ui::Rect(10, area.height() - kOrderFootHeight + 8, area.width() - 20, 44));
    button->awakeFromNib();
    button->setTitle(title);
    button->setAutoresizingMask(ui::FlexibleTopMargin | ui::FlexibleWidth);
    return button;
}

std::vector<std::shared_ptr<ui::Responder>> buildOrderView(ui::Responder* owner)
{
    auto* screen = static_cast<PCOrderViewController*>(owner);
    const ui::Rect area = PCViewUtilities::areaBelowNavigationBar();
    auto view = std::make_shared<ui::View>(area);
    view->setBackgroundColor(ui::Color::gray(0.93f));

    auto table = std::make_shared<ui::TableView>(
        ui::Rect((area.width() - kOrderListWidth) / 2, 0, kOrderListWidth, area.height() - kOrderFootHeight));
    table->setBackgroundColor(ui::Color::clear());
    table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    table->setAutoresizingMask(ui::FlexibleHeight | ui::FlexibleLeftMargin | ui::FlexibleRightMargin);
    table->setDataSource(screen->weakSelf<ui::TableViewDataSource>());
    table->setDelegate(screen->weakSelf<ui::TableViewDelegate>());

    auto total = std::make_shared<ui::View>(ui::Rect(0, 0, kOrderListWidth, kOrderTotalHeight));
    total->setBackgroundColor(ui::Color::clear());
    total->setAutoresizingMask(ui::FlexibleWidth);
    auto totalLabel = ui::makeLabel(ui::Rect(10, 10, kOrderListWidth - 20, 30), "", ui::Font::boldSystemFont(18),
                                    PCViewUtilities::textColor(), ui::TextAlignment::Center);
    totalLabel->setAutoresizingMask(ui::FlexibleWidth);
    total->addSubview(totalLabel);

    auto product = PCProductView::fromInterface();
    const ui::Size card = product->frame().size;
    auto remainder = std::make_shared<ui::View>(
        ui::Rect(0, kOrderTotalHeight, kOrderListWidth, card.height + 20 + kOrderCaptionHeight));
    remainder->setBackgroundColor(ui::Color::clear());
    remainder->setAutoresizingMask(ui::FlexibleWidth);
    product->setFrame(ui::Rect((kOrderListWidth - card.width) / 2, 10, card.width, card.height));
    product->setAutoresizingMask(ui::FlexibleLeftMargin | ui::FlexibleRightMargin);
    remainder->addSubview(product);
    auto caption =
        ui::makeLabel(ui::Rect(20, card.height + 20, kOrderListWidth - 40, kOrderCaptionHeight), "Recipients",
                      ui::Font::boldSystemFont(15), PCViewUtilities::textColor(), ui::TextAlignment::Left);
    remainder->addSubview(caption);

    auto header =
        std::make_shared<ui::View>(ui::Rect(0, 0, kOrderListWidth, kOrderTotalHeight + remainder->frame().height()));
    header->setBackgroundColor(ui::Color::clear());
    header->addSubview(total);
    header->addSubview(remainder);
    table->setTableHeaderView(header);
    view->addSubview(table);

    auto order = makeFootButton(area, "Place Order");
    order->addTarget(screen, &PCOrderViewController::orderButtonTouched, ui::ControlEventTouchUpInside);
    view->addSubview(order);

    screen->setView(view);
    screen->setOrderTableView(table);
    screen->setTotalView(total);
    screen->setTotalLabel(totalLabel);
    screen->setRemainderView(remainder);
    screen->setProductView(product);
    return {view};
}

std::vector<std::shared_ptr<ui::Responder>> buildConfirmationView(ui::Responder* owner)
{
    auto* screen = static_cast<PCOrderConfirmationViewController*>(owner);
    const ui::Rect area = PCViewUtilities::areaWithOwnNavigationBar();
    auto view = std::make_shared<ui::View>(area);
    view->setBackgroundColor(ui::Color::gray(0.93f));
    auto bar = std::make_shared<ui::NavigationBar>(ui::Rect(0, 0, area.width(), 44));
    bar->setTintColor(ui::Color::gray(0.91f));
    bar->setAutoresizingMask(ui::FlexibleWidth);
    view->addSubview(bar);

    auto thanks = ui::makeLabel(ui::Rect(20, 84, area.width() - 40, 120),
                                "Thank you! Your postcard is on its way to the printer and will be mailed shortly.",
                                ui::Font::boldSystemFont(18), PCViewUtilities::textColor(), ui::TextAlignment::Center);
    thanks->setNumberOfLines(0);
    thanks->setAutoresizingMask(ui::FlexibleWidth);
    view->addSubview(thanks);

    auto finish = makeFootButton(area, "Finish");
    finish->addTarget(screen, &PCOrderConfirmationViewController::finishButtonTouched, ui::ControlEventTouchUpInside);
    view->addSubview(finish);

    screen->setView(view);
    screen->setNavigationBar(bar);
    return {view};
}

}  // namespace

void PCOrderViewController::registerInterfaces()
{
    PCViewUtilities::registerInterface(kNibName, buildOrderView);
    PCViewUtilities::registerInterface(PCOrderConfirmationViewController::kNibName, buildConfirmationView);
}

void PCOrderViewController::registerScreen()
{
    registerInterfaces();
    PCScreenRegistry::registerMaker(PCScreenRegistry::kOrderViewController,
                                    [](const PCScreenArguments& arguments) -> std::shared_ptr<ui::ViewController> {
                                        return PCOrderViewController::initWithOrderManager(arguments.orderManager);
                                    });
}
