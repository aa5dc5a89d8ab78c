#include "OptionsViewController/OptionsViewController.h"

#include "OptionsViewController/OptionsKeys.h"

#include "DeviceInfo/DeviceInfo.h"
#include "Select-PP-Categories-Presets/PostProcessesCategoriesListVC.h"
#include "Select-PP-Categories-Presets/SelectPostProcessVC.h"
#include "Select-PP-Categories-Presets/SortHidePostProcessSupportManager.h"
#include "ShareManager/VTShareManager.h"
#include "ToolTipsManager/ToolTipsManager.h"
#include "webclient/TwitterAccountKeys.h"

#include "uikit/NavigationController.h"

#include "foundation/StringUtils.h"
#include "foundation/UserDefaults.h"

#include <algorithm>

namespace {

struct OptionRow {
    std::string_view key;
    ui::IndexPath position;
};

// Where each shown row sits. The resolution, the start mode and the shake
// switch have row forms but no place, so the table never shows them.
constexpr OptionRow kOptionRows[] = {
    {OptionsViewControllerPreviewOptionQualityKey, {0, 0}}, {OptionsViewControllerHiddenFiltersKey, {0, 1}},
    {OptionsViewControllerAmazingFactsKey, {0, 2}},         {OptionsViewControllerShowSqareCropKey, {0, 3}},
    {OptionsViewControllerShowBrushOutlineKey, {0, 4}},     {OptionsViewControllerShowDrawingPreviewKey, {0, 5}},
    {OptionsViewControllerSaveImageLocationKey, {0, 6}},    {OptionsViewControllerResetKey, {1, 0}},
};
constexpr int kSettingsRows = 7;

struct SwitchRow {
    std::string_view key;
    const char* title;
};
constexpr SwitchRow kSwitchTitles[] = {
    {OptionsViewControllerAmazingFactsKey, "Amazing Facts"},
    {OptionsViewControllerShowSqareCropKey, "Square Crop"},
    {OptionsViewControllerShowBrushOutlineKey, "Brush Outline"},
    {OptionsViewControllerShowDrawingPreviewKey, "Drawing Preview"},
    {OptionsViewControllerSaveImageLocationKey, "Location Info"},
    {OptionsViewControllerShakeKey, "Shake to Random"},
};

constexpr const char* kChoiceCellID = "OptionsMaximumResolutionsID";
constexpr const char* kSwitchCellID = "OptionsOnOffCellID";
constexpr const char* kResetCellID = "OptionsResetToDefaultsID";

// The values a reset writes: what a fresh install has, save the resolution
// (the device's default) and the start mode (the main menu).
struct ResetValue {
    std::string_view key;
    bool value;
};
constexpr ResetValue kResetSwitches[] = {
    {OptionsViewControllerSaveImageLocationKey, true}, {OptionsViewControllerShowDrawingPreviewKey, false},
    {OptionsViewControllerShowBrushOutlineKey, false}, {OptionsViewControllerShowSqareCropKey, true},
    {OptionsViewControllerAmazingFactsKey, true},      {OptionsViewControllerShakeKey, true},
    {OptionsViewControllerStartAppWithKey, false},     {OptionsViewControllerEffectsParametersKey, true},
};
constexpr float kResetPreviewQuality = 1.0f;

std::string titleAt(const auto& titles, unsigned index)
{
    return index < titles.size() ? std::string(titles[index]) : std::string();
}

std::shared_ptr<ui::TableViewCell> reusedCell(ui::TableView& tableView, const char* identifier,
                                              ui::TableViewCellStyle style)
{
    auto cell = tableView.dequeueReusableCellWithIdentifier(identifier);
    return cell ? cell : std::make_shared<ui::TableViewCell>(style, identifier);
}

}  // namespace

OptionsViewController::OptionsViewController()
    : ui::ViewController(kInterfaceName), m_resolutions(resolutionRangeForPlatform(DeviceInfo::platform()))
{
    registerOptionsInterfaces();
}

void OptionsViewController::viewDidLoad() { loadOptions(); }

void OptionsViewController::viewWillAppear(bool)
{
    // A pushed list may have changed the hidden-effects count.
    if (_optionsTableView)
        _optionsTableView->reloadData();
}

void OptionsViewController::viewDidAppear(bool)
{
    if (auto* navigation = navigationController())
        if (auto* top = navigation->topViewController())
            top->setContentSizeForViewInPopover(kPopoverSize);
    view()->setFrame(ui::Rect(0, 0, kPopoverSize.width, kPopoverSize.height));
}

bool OptionsViewController::shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation orientation) const
{
    return orientation == ui::InterfaceOrientation::LandscapeLeft ||
        orientation == ui::InterfaceOrientation::LandscapeRight;
}

void OptionsViewController::loadOptions()
{
    const auto& defaults = fnd::UserDefaults::standard();
    _resolutionIndex = storedResolutionIndex(defaults, m_resolutions);
    const fnd::Value startMode = defaults.objectForKey(OptionsViewControllerStartAppWithKey);
    _startAppIndex = startMode.isNumber() && defaults.boolForKey(OptionsViewControllerStartAppWithKey) ? 1 : 0;
    _previewQuality = storedPreviewQuality(defaults);
}

// ---- Done and Cancel

void OptionsViewController::on_done_touched()
{
    auto& defaults = fnd::UserDefaults::standard();
    for (std::string_view key : kSwitchKeys)
        defaults.setBool(switchForKey(key).isOn(), key);
    defaults.setBool(_startAppIndex != 0, OptionsViewControllerStartAppWithKey);
    defaults.setInteger(_resolutionIndex, OptionsViewControllerResolutionKey);
    defaults.setFloat(float(_previewQuality), OptionsViewControllerPreviewOptionQualityKey);
    if (!indexesOfFiltersWhichNeedSetVisible().empty())
        showHiddenEffectsAgain();
    if (auto delegate = m_delegate.lock())
        delegate->options_view_controller_on_done(*this);
    defaults.synchronize();
}

void OptionsViewController::showHiddenEffectsAgain()
{
    auto& store = SortHidePostProcessSupportManager::sharedSortHidePostProcessSupportManager();
    const auto& names = hiddenFilters();
    for (size_t index : indexesOfFiltersWhichNeedSetVisible())
        if (index < names.size())
            store.setHidden(false, names[index]);
    store.save();
    if (auto delegate = m_delegate.lock())
        if (const auto& browser = delegate->spp_vc())
            browser->reloadSelectedTopList();
}

void OptionsViewController::on_cancel_touched()
{
    if (auto delegate = m_delegate.lock())
        delegate->options_view_controller_on_cancel(*this);
}

// ---- hidden effects

const std::vector<std::string>& OptionsViewController::hiddenFilters()
{
    if (!_hiddenFilters) {
        auto& store = SortHidePostProcessSupportManager::sharedSortHidePostProcessSupportManager();
        std::vector<std::string> names;
        for (const auto& entry : store.ppVisibleDictionary())
            if (store.isHiddenForPPName(entry.first))
                names.push_back(entry.first);
        std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
            return fnd::localizedCaseInsensitiveCompare(a, b) < 0;
        });
        _hiddenFilters = std::move(names);
    }
    return *_hiddenFilters;
}

std::set<size_t>& OptionsViewController::indexesOfFiltersWhichNeedSetVisible()
{
    return _indexesOfFiltersWhichNeedSetVisible;
}

// ---- titles

std::string OptionsViewController::titleForResolutionIndex(unsigned index) { return titleAt(kResolutionTitles, index); }
std::string OptionsViewController::titleForStartAppIndex(unsigned index) { return titleAt(kStartAppTitles, index); }
std::string OptionsViewController::titleForPreviewQuality(unsigned index)
{
    return titleAt(kPreviewQualityTitles, index);
}

// ---- the table

std::optional<ui::IndexPath> OptionsViewController::indexPathForOptionKey(std::string_view key)
{
    for (const OptionRow& row : kOptionRows)
        if (row.key == key)
            return row.position;
    return std::nullopt;
}

int OptionsViewController::numberOfSectionsInTableView(ui::TableView&) { return 2; }

int OptionsViewController::tableViewNumberOfRowsInSection(ui::TableView&, int section)
{
    return section == 0 ? kSettingsRows : 1;
}

std::shared_ptr<ui::TableViewCell> OptionsViewController::tableViewCellForRowAtIndexPath(ui::TableView& tableView,
                                                                                         const ui::IndexPath& indexPath)
{
    for (const OptionRow& row : kOptionRows)
        if (row.position == indexPath)
            return cellForOptionKey(tableView, row.key);
    return reusedCell(tableView, kResetCellID, ui::TableViewCellStyle::Default);
}

std::shared_ptr<ui::TableViewCell> OptionsViewController::cellForOptionKey(ui::TableView& tableView,
                                                                           std::string_view key)
{
    if (key == OptionsViewControllerPreviewOptionQualityKey)
        return choiceCell(tableView, "Preview Quality", titleForPreviewQuality(_previewQuality));
    if (key == OptionsViewControllerHiddenFiltersKey) {
        const size_t shown = hiddenFilters().size() - indexesOfFiltersWhichNeedSetVisible().size();
        return choiceCell(tableView, "Hidden Effects", std::to_string(shown));
    }
    if (key == OptionsViewControllerResolutionKey)
        return choiceCell(tableView, "Maximum Resolution", titleForResolutionIndex(_resolutionIndex));
    if (key == OptionsViewControllerStartAppWithKey)
        return choiceCell(tableView, "Start App With", titleForStartAppIndex(_startAppIndex));
    for (const SwitchRow& row : kSwitchTitles)
        if (row.key == key)
            return switchCell(tableView, row.title, key);
    return resetCell(tableView);
}

std::shared_ptr<ui::TableViewCell> OptionsViewController::choiceCell(ui::TableView& tableView, std::string title,
                                                                     std::string detail)
{
    auto cell = reusedCell(tableView, kChoiceCellID, ui::TableViewCellStyle::Value1);
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::Blue);
    cell->setAccessoryType(ui::TableViewCellAccessoryType::DisclosureIndicator);
    cell->textLabel()->setText(std::move(title));
    cell->detailTextLabel()->setText(std::move(detail));
    return cell;
}

std::shared_ptr<ui::TableViewCell> OptionsViewController::switchCell(ui::TableView& tableView, std::string title,
                                                                     std::string_view key)
{
    auto cell = reusedCell(tableView, kSwitchCellID, ui::TableViewCellStyle::Default);
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    cell->textLabel()->setText(std::move(title));
    switchForKey(key);
    const size_t slot = size_t(std::find(kSwitchKeys.begin(), kSwitchKeys.end(), key) - kSwitchKeys.begin());
    cell->setAccessoryView(m_switches[slot]);
    return cell;
}

std::shared_ptr<ui::TableViewCell> OptionsViewController::resetCell(ui::TableView& tableView)
{
    auto cell = reusedCell(tableView, kResetCellID, ui::TableViewCellStyle::Default);
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::Blue);
    cell->textLabel()->setText(kResetButtonTitle);
    cell->textLabel()->setTextAlignment(ui::TextAlignment::Center);
    return cell;
}

ui::Switch& OptionsViewController::switchForKey(std::string_view key)
{
    const auto found = std::find(kSwitchKeys.begin(), kSwitchKeys.end(), key);
    auto& slot = m_switches.at(size_t(found - kSwitchKeys.begin()));
    if (!slot) {
        slot = std::make_shared<ui::Switch>();
        slot->setOn(fnd::UserDefaults::standard().boolForKey(key));
    }
    return *slot;
}

bool OptionsViewController::isSwitchOn(std::string_view key) { return switchForKey(key).isOn(); }

void OptionsViewController::tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath)
{
    for (const OptionRow& row : kOptionRows) {
        if (!(row.position == indexPath))
            continue;
        if (row.key == OptionsViewControllerResetKey) {
            m_resetSheet = ui::ActionSheet::create(kResetSheetTitle, weakSelf<ui::ActionSheetDelegate>(), "Cancel",
                                                   kResetButtonTitle);
            m_resetSheet->showInView(view().get());
            tableView.deselectRowAtIndexPath(indexPath, true);
        } else if (row.key == OptionsViewControllerPreviewOptionQualityKey ||
                   row.key == OptionsViewControllerHiddenFiltersKey) {
            tableView.deselectRowAtIndexPath(indexPath, true);
            openChoiceForOptionKey(row.key);
        }
        return;
    }
}

void OptionsViewController::openChoiceForOptionKey(std::string_view key)
{
    auto* navigation = navigationController();
    if (!navigation)
        return;
    if (key == OptionsViewControllerHiddenFiltersKey) {
        auto list = std::make_shared<HiddenFiltersViewController>();
        list->setDelegate(this);
        navigation->pushViewController(list, true);
        return;
    }
    auto choices = std::make_shared<ResolutionViewController>();
    choices->setDelegate(this);
    choices->setMode(key == OptionsViewControllerResolutionKey         ? ResolutionViewController::kMaximumResolution
                         : key == OptionsViewControllerStartAppWithKey ? ResolutionViewController::kStartMode
                                                                       : ResolutionViewController::kPreviewQuality);
    navigation->pushViewController(choices, true);
}

// ---- reset

void OptionsViewController::actionSheetClickedButtonAtIndex(ui::ActionSheet&, int buttonIndex)
{
    if (buttonIndex == 0)
        resetAllSettings();
}

void OptionsViewController::resetAllSettings()
{
    auto& defaults = fnd::UserDefaults::standard();
    for (const ResetValue& value : kResetSwitches)
        defaults.setBool(value.value, value.key);
    defaults.setInteger(m_resolutions.defaultIndex, OptionsViewControllerResolutionKey);
    defaults.setFloat(kResetPreviewQuality, OptionsViewControllerPreviewOptionQualityKey);

    defaults.removeObjectForKey(kSortedCategoriesCustomKey);
    for (std::string_view key : kTwitterAccountKeys)
        defaults.removeObjectForKey(key);
    defaults.removeObjectForKey(kFacebookUserNameKey);
    defaults.removeObjectForKey(kFacebookUserUIDKey);

    _hiddenFilters.reset();
    _indexesOfFiltersWhichNeedSetVisible.clear();
    for (auto& control : m_switches)
        control.reset();

    SortHidePostProcessSupportManager::sharedSortHidePostProcessSupportManager().resetToDefaults();
    ToolTipsManager::sharedToolTipsManager()->resetTooltips();
    if (auto delegate = m_delegate.lock()) {
        delegate->resetFavorits();
        delegate->resetParametrs();
    }
    defaults.synchronize();
    loadOptions();
    if (_optionsTableView)
        _optionsTableView->reloadData();
}
