#include "OptionsViewController/ResolutionViewController.h"

#include "uikit/NavigationController.h"

namespace {

constexpr const char* kModeTitles[] = {"Maximum Resolution", "Start App With", "Preview Quality"};
constexpr const char* kResolutionFooter =
    "PLEASE NOTE: A higher resolution needs much more time for image processing. It can take several minutes "
    "for the highest resolution.";
constexpr const char* kPreviewQualityFooter =
    "Please note: Low preview quality shortens the loading time before the picture preview appears on your "
    "screen. Normal quality preview takes more time to load.";

}  // namespace

ResolutionViewController::ResolutionViewController() : ui::ViewController(kInterfaceName)
{
    registerOptionsInterfaces();
}

void ResolutionViewController::setOutlets(std::shared_ptr<ui::TableView> table, std::shared_ptr<ui::Label> title)
{
    _tableView = std::move(table);
    _titleLabel = std::move(title);
}

void ResolutionViewController::viewDidLoad()
{
    if (_titleLabel && _mode >= kMaximumResolution && _mode <= kPreviewQuality)
        _titleLabel->setText(kModeTitles[_mode]);
    if (auto* navigation = navigationController())
        navigation->view()->setFrame(view()->frame());
}

void ResolutionViewController::back()
{
    if (auto* navigation = navigationController())
        navigation->popViewControllerAnimated(true);
}

int ResolutionViewController::tableViewNumberOfRowsInSection(ui::TableView&, int)
{
    if (!_delegate)
        return 0;
    switch (_mode) {
    case kMaximumResolution: return int(_delegate->resolutionsCount());
    case kStartMode: return int(_delegate->modesCount());
    case kPreviewQuality: return int(_delegate->previewQualityCount());
    default: return 0;
    }
}

std::string ResolutionViewController::titleForRow(unsigned row) const
{
    switch (_mode) {
    case kMaximumResolution: return _delegate->titleForResolutionIndex(row);
    case kStartMode: return _delegate->titleForStartAppIndex(row);
    default: return _delegate->titleForPreviewQuality(row);
    }
}

unsigned ResolutionViewController::currentValue() const
{
    switch (_mode) {
    case kMaximumResolution: return _delegate->resolutionIndex();
    case kStartMode: return _delegate->startAppIndex();
    default: return _delegate->previewQuality();
    }
}

void ResolutionViewController::setCurrentValue(unsigned value)
{
    switch (_mode) {
    case kMaximumResolution: _delegate->setResolutionIndex(value); break;
    case kStartMode: _delegate->setStartAppIndex(value); break;
    default: _delegate->setPreviewQuality(value); break;
    }
}

std::shared_ptr<ui::TableViewCell>
ResolutionViewController::tableViewCellForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath)
{
    const auto row = unsigned(indexPath.row);
    return checkableCell(tableView, titleForRow(row), row == currentValue());
}

ui::TableViewCellAccessoryType checkFor(bool checked)
{
    return checked ? ui::TableViewCellAccessoryType::Checkmark : ui::TableViewCellAccessoryType::None;
}

std::shared_ptr<ui::TableViewCell> checkableCell(ui::TableView& tableView, std::string title, bool checked)
{
    const char* identifier = ResolutionViewController::kCellID;
    auto cell = tableView.dequeueReusableCellWithIdentifier(identifier);
    if (!cell)
        cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, identifier);
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::Blue);
    cell->textLabel()->setText(std::move(title));
    cell->setAccessoryType(checkFor(checked));
    return cell;
}

std::string ResolutionViewController::tableViewTitleForFooterInSection(ui::TableView&, int)
{
    switch (_mode) {
    case kMaximumResolution: return kResolutionFooter;
    case kPreviewQuality: return kPreviewQualityFooter;
    default: return {};
    }
}

void ResolutionViewController::tableViewDidSelectRowAtIndexPath(ui::TableView& tableView,
                                                                const ui::IndexPath& indexPath)
{
    const auto row = unsigned(indexPath.row);
    const unsigned current = currentValue();
    if (row == current)
        return;
    if (auto cell = tableView.cellForRowAtIndexPath(ui::IndexPath::forRow(int(current), indexPath.section)))
        cell->setAccessoryType(checkFor(false));
    if (auto cell = tableView.cellForRowAtIndexPath(indexPath))
        cell->setAccessoryType(checkFor(true));
    tableView.deselectRowAtIndexPath(indexPath, true);
    setCurrentValue(row);
}
