#include "Select-PP-Categories-Presets/PresetsListVC.h"

#include "Select-PP-Categories-Presets/BrowserInterfaces.h"

#include "Select-PP-Categories-Presets/CustomPresetsManager.h"
#include "Select-PP-Categories-Presets/SelectPresetCell.h"

#include "foundation/NotificationCenter.h"

namespace {

constexpr const char* kPresetsHelpText =
    "No presets yet.\nApply a few effects, then tap the plus button to keep them as a preset.";

CustomPresetsManager& manager() { return CustomPresetsManager::sharedCustomPresetsManager(); }

}  // namespace

PresetsListVC::PresetsListVC() : BrowserTabListVC(std::string(kPresetsListVCInterfaceName)) {}

void PresetsListVC::registerInterface()
{
    using namespace browser_list_interface;
    SelectPresetCell::registerInterface();
    browser_interfaces::registerInterfaceOf<PresetsListVC>(kPresetsListVCInterfaceName, [](auto& owner) {
        auto* list = &owner;
        auto screen = makeScreen(*list, kRowHeight);
        auto cancel = makeBarButton(*screen, kWidth - 76, "Cancel");
        cancel->addTarget(static_cast<BrowserTabListVC*>(list), &BrowserTabListVC::cancel,
                          ui::ControlEventTouchUpInside);
        list->m_help_label = makeHelpLabel(*screen, kPresetsHelpText);
        return browser_interfaces::Objects{screen};
    });
}

void PresetsListVC::reloadData() { reloadTable(); }

void PresetsListVC::setEditState(bool editing)
{
    view();
    if (editing)
        leavePreviewMode();
    m_table_view->setEditing(editing, true);
}

void PresetsListVC::addPresetClick()
{
    if (auto mainScreen = owner())
        mainScreen->createNewPreset();
}

void PresetsListVC::deselectCell(const fnd::Notification& notification)
{
    m_selected_preset.reset();
    if (notification.userInfo()[kPostProcessNeedReloadTableView].boolValue() && !_noNeedReloadTableView)
        reloadTable();
}

int PresetsListVC::tableViewNumberOfRowsInSection(ui::TableView&, int)
{
    const size_t count = manager().presetsCount();
    if (m_help_label)
        m_help_label->setHidden(count > 0);
    return int(count);
}

std::shared_ptr<ui::TableViewCell> PresetsListVC::tableViewCellForRowAtIndexPath(ui::TableView& tableView,
                                                                                 const ui::IndexPath& indexPath)
{
    auto cell = browser_interfaces::dequeueOrLoadCell<SelectPresetCell>(tableView, kSelectPresetCellIdentifier,
                                                                        kSelectPresetCellInterfaceName, this);
    if (!cell)
        return std::make_shared<ui::TableViewCell>();
    std::shared_ptr<CustomPreset> preset = manager().presetWithIndex(size_t(std::max(indexPath.row, 0)));
    cell->setPreset(preset);
    if (preset && preset == selected_preset())
        tableView.selectRowAtIndexPath(indexPath, true, ui::TableViewScrollPosition::None);
    cell->setOwner(m_owner);
    cell->setSelect_pp_vc(m_select_pp_vc);
    return cell;
}

std::optional<ui::IndexPath> PresetsListVC::tableViewWillSelectRowAtIndexPath(ui::TableView&,
                                                                              const ui::IndexPath& indexPath)
{
    std::shared_ptr<CustomPreset> preset = manager().presetWithIndex(size_t(std::max(indexPath.row, 0)));
    if (!preset)
        return std::nullopt;
    // Posted before the choice is stored: this list forgets its old one too.
    fnd::NotificationCenter::defaultCenter().post(std::string(kPostProcessesPresetsCellNeedDeselectAll));
    m_selected_preset = preset;
    callOwnerOnNextTurn([preset](SelectPostProcessVCOwner& later) { later.on_selected_preset(preset); });
    return indexPath;
}

void PresetsListVC::tableViewCommitEditingStyle(ui::TableView&, ui::TableViewCellEditingStyle style,
                                                const ui::IndexPath& indexPath)
{
    if (style != ui::TableViewCellEditingStyle::Delete)
        return;
    if (auto preset = manager().presetWithIndex(size_t(std::max(indexPath.row, 0))))
        manager().deletePreset(preset);
    reloadTable();
}

void PresetsListVC::tableViewMoveRowAtIndexPath(ui::TableView&, const ui::IndexPath& from, const ui::IndexPath& to)
{
    if (from.row >= 0 && to.row >= 0)
        manager().movePresetAtIndex(size_t(from.row), size_t(to.row));
}
