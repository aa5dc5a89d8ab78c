#include "OptionsViewController/HiddenFiltersViewController.h"
#include "OptionsViewController/OptionsViewController.h"
#include "OptionsViewController/ResolutionViewController.h"

#include "uikit/Nib.h"
#include "uikit/Toolbar.h"
#include "uikit/ViewBuilders.h"

// The interfaces of the three options screens: each a 320 x 500 view (the
// popover's content) with a bar of its buttons over a grouped table. The
// navigation bar of the popover is hidden, so each screen carries its own.
namespace {

constexpr ui::Float kWidth = 320;
constexpr ui::Float kHeight = 500;
constexpr ui::Float kBarHeight = 44;

struct ScreenParts {
    std::shared_ptr<ui::View> root;
    std::shared_ptr<ui::Toolbar> bar;
    std::shared_ptr<ui::TableView> table;
};

template <class Screen>
ScreenParts buildScreen(Screen& screen)
{
    ScreenParts parts;
    parts.root = std::make_shared<ui::View>(ui::Rect(0, 0, kWidth, kHeight));
    parts.root->setAutoresizingMask(ui::FlexibleHeight);
    parts.bar = std::make_shared<ui::Toolbar>(ui::Rect(0, 0, kWidth, kBarHeight));
    parts.table = std::make_shared<ui::TableView>(ui::Rect(0, kBarHeight, kWidth, kHeight - kBarHeight),
                                                  ui::TableViewStyle::Grouped);
    parts.table->setAutoresizingMask(ui::FlexibleHeight);
    parts.table->setDataSource(screen.template weakSelf<ui::TableViewDataSource>());
    parts.table->setDelegate(screen.template weakSelf<ui::TableViewDelegate>());
    parts.root->addSubview(parts.table);
    parts.root->addSubview(parts.bar);
    screen.setView(parts.root);
    return parts;
}

std::shared_ptr<ui::Label> barTitle(ui::View& root, std::string text)
{
    auto label = ui::makeLabel(ui::Rect(80, 0, kWidth - 160, kBarHeight), std::move(text),
                               gfx::Font::boldSystemFont(17), ui::Color::white(), ui::TextAlignment::Center);
    root.addSubview(label);
    return label;
}

std::vector<std::shared_ptr<ui::Responder>> buildOptions(ui::Responder* owner)
{
    auto* options = dynamic_cast<OptionsViewController*>(owner);
    if (!options)
        return {};
    ScreenParts parts = buildScreen(*options);
    parts.bar->setItems({ui::BarButtonItem::make(options, &OptionsViewController::on_cancel_touched, "Cancel",
                                                 ui::BarButtonItemStyle::Bordered),
                         ui::BarButtonItem::flexibleSpace(),
                         ui::BarButtonItem::make(options, &OptionsViewController::on_done_touched, "Done",
                                                 ui::BarButtonItemStyle::Done)});
    barTitle(*parts.root, "Options");
    options->setOptionsTableView(parts.table);
    return {parts.root};
}

std::vector<std::shared_ptr<ui::Responder>> buildChoiceList(ui::Responder* owner)
{
    auto* list = dynamic_cast<ResolutionViewController*>(owner);
    if (!list)
        return {};
    ScreenParts parts = buildScreen(*list);
    parts.bar->setItems(
        {ui::BarButtonItem::make(list, &ResolutionViewController::back, "Back", ui::BarButtonItemStyle::Bordered)});
    list->setOutlets(parts.table, barTitle(*parts.root, ""));
    return {parts.root};
}

std::vector<std::shared_ptr<ui::Responder>> buildHiddenFilters(ui::Responder* owner)
{
    auto* list = dynamic_cast<HiddenFiltersViewController*>(owner);
    if (!list)
        return {};
    ScreenParts parts = buildScreen(*list);
    auto uncheck =
        ui::BarButtonItem::make(list, &HiddenFiltersViewController::unhideAll,
                                HiddenFiltersViewController::kUncheckTitle, ui::BarButtonItemStyle::Bordered);
    parts.bar->setItems(
        {ui::BarButtonItem::make(list, &HiddenFiltersViewController::back, "Back", ui::BarButtonItemStyle::Bordered),
         ui::BarButtonItem::flexibleSpace(), uncheck});
    barTitle(*parts.root, "Hidden Effects");
    list->setOutlets(parts.table, uncheck);
    return {parts.root};
}

void registerOnce(const char* name, ui::Nib::Builder builder)
{
    if (!ui::Nib::exists(name))
        ui::Nib::registerBuilder(name, std::move(builder));
}

}  // namespace

void registerOptionsInterfaces()
{
    registerOnce(OptionsViewController::kInterfaceName, buildOptions);
    registerOnce(ResolutionViewController::kInterfaceName, buildChoiceList);
    registerOnce(HiddenFiltersViewController::kInterfaceName, buildHiddenFilters);
}
