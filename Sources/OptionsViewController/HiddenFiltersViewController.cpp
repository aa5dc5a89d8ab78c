#include "OptionsViewController/HiddenFiltersViewController.h"

#include "OptionsViewController/ResolutionViewController.h"

#include "uikit/NavigationController.h"

#include <algorithm>

namespace {

constexpr ui::Float kRowHeight = 44;
constexpr ui::Float kChromeHeight = 150;

}  // namespace

HiddenFiltersViewController::HiddenFiltersViewController() : ui::ViewController(kInterfaceName)
{
    registerOptionsInterfaces();
}

void HiddenFiltersViewController::setOutlets(std::shared_ptr<ui::TableView> table,
                                             std::shared_ptr<ui::BarButtonItem> uncheckButton)
{
    _tableView = std::move(table);
    _uncheckButton = std::move(uncheckButton);
}

void HiddenFiltersViewController::viewDidLoad()
{
    const size_t count = hiddenCount();
    if (_uncheckButton && count == 0)
        _uncheckButton->setEnabled(false);
    if (auto* navigation = navigationController()) {
        const ui::Rect own = view()->frame();
        const ui::Float wanted = std::max(kMinimumHeight, kRowHeight * ui::Float(count) + kChromeHeight);
        navigation->view()->setFrame(
            ui::Rect(own.origin.x, own.origin.y, own.size.width, std::min(own.size.height, wanted)));
    }
}

void HiddenFiltersViewController::unhideAll()
{
    if (!_delegate || !_uncheckButton)
        return;
    auto& marks = _delegate->indexesOfFiltersWhichNeedSetVisible();
    if (_uncheckButton->title() == kCheckTitle) {
        marks.clear();
        _uncheckButton->setTitle(kUncheckTitle);
    } else {
        for (size_t i = 0; i < hiddenCount(); ++i)
            marks.insert(i);
        _uncheckButton->setTitle(kCheckTitle);
    }
    if (_tableView)
        _tableView->reloadData();
}

void HiddenFiltersViewController::back()
{
    if (auto* navigation = navigationController())
        navigation->popViewControllerAnimated(true);
}

int HiddenFiltersViewController::tableViewNumberOfRowsInSection(ui::TableView&, int) { return int(hiddenCount()); }

std::shared_ptr<ui::TableViewCell>
HiddenFiltersViewController::tableViewCellForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath)
{
    // Checked while the effect stays hidden.
    const auto index = size_t(indexPath.row);
    const bool markedToShow = _delegate->indexesOfFiltersWhichNeedSetVisible().count(index) > 0;
    return checkableCell(tableView, _delegate->hiddenFilters().at(index), !markedToShow);
}

std::string HiddenFiltersViewController::tableViewTitleForFooterInSection(ui::TableView&, int) { return kFooter; }

void HiddenFiltersViewController::tableViewDidSelectRowAtIndexPath(ui::TableView& tableView,
                                                                   const ui::IndexPath& indexPath)
{
    auto& marks = _delegate->indexesOfFiltersWhichNeedSetVisible();
    const auto index = size_t(indexPath.row);
    const bool nowMarked = marks.erase(index) == 0;
    if (nowMarked)
        marks.insert(index);
    if (auto cell = tableView.cellForRowAtIndexPath(indexPath))
        cell->setAccessoryType(checkFor(!nowMarked));
    tableView.deselectRowAtIndexPath(indexPath, true);
}
