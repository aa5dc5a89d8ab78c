#include "Select-PP-Categories-Presets/PostProcessesListVC.h"

#include "Select-PP-Categories-Presets/BrowserInterfaces.h"

#include "Select-PP-Categories-Presets/SelectPostProcessCell.h"

#include "PostProcess/PostProcess.h"

#include "uikit/NavigationController.h"

#include "foundation/NotificationCenter.h"

#include <algorithm>

namespace {

constexpr const char* kFavoritesHelpText = "No favorites yet.\nTap the star of an effect in any list to keep it here.";

}  // namespace

PostProcessesListVC::PostProcessesListVC() : BrowserTabListVC(std::string(kPostProcessesListVCInterfaceName)) {}

void PostProcessesListVC::initWithOwner(std::weak_ptr<SelectPostProcessVCOwner> owner, bool showOnlyFavorites)
{
    m_state = showOnlyFavorites;
    m_owner = std::move(owner);
}

void PostProcessesListVC::initWithOwner(std::weak_ptr<SelectPostProcessVCOwner> owner, std::string category)
{
    if (m_help_label)
        m_help_label->setHidden(true);
    m_owner = std::move(owner);
    m_state = false;
    m_current_category = std::move(category);
}

void PostProcessesListVC::registerInterface()
{
    using namespace browser_list_interface;
    browser_interfaces::registerInterfaceOf<PostProcessesListVC>(kPostProcessesListVCInterfaceName, [](auto& owner) {
        auto* list = &owner;
        auto screen = makeScreen(*list, kRowHeight);
        list->m_back_button = makeBarButton(*screen, 6, "Back");
        list->m_back_button->addTarget(list, &PostProcessesListVC::back, ui::ControlEventTouchUpInside);
        list->m_random_button = makeBarButton(*screen, 6, "Random");
        list->m_random_button->addTarget(list, &PostProcessesListVC::on_btn_rnd_filter, ui::ControlEventTouchUpInside);
        list->m_cancel_button = makeBarButton(*screen, kWidth - 76, "Cancel");
        list->m_cancel_button->addTarget(list, &PostProcessesListVC::on_cancel_touched, ui::ControlEventTouchUpInside);
        list->m_edit_button = makeBarButton(*screen, kWidth - 152, "Edit");
        list->m_edit_button->addTarget(list, &PostProcessesListVC::edit, ui::ControlEventTouchUpInside);
        list->m_done_button = makeBarButton(*screen, kWidth - 152, "Done");
        list->m_done_button->addTarget(list, &PostProcessesListVC::edit, ui::ControlEventTouchUpInside);
        list->m_done_button->setHidden(true);
        list->m_help_label = makeHelpLabel(*screen, kFavoritesHelpText);
        return browser_interfaces::Objects{screen};
    });
}

void PostProcessesListVC::viewDidLoad()
{
    BrowserTabListVC::viewDidLoad();
    const bool oneCategory = _style == kStyleCategory;
    m_random_button->setHidden(_style != kStyleAllEffects);
    m_back_button->setHidden(!oneCategory);
    m_cancel_button->setHidden(oneCategory);
    m_edit_button->setHidden(_style == kStyleAllEffects);
    // Edit and Done stand opposite the bar's other button, so that the title
    // centres between them: at the end in a category, which has Back and no
    // Cancel; at the start in Favorites, which has Cancel and no Back.
    const ui::View* opposite = oneCategory ? m_cancel_button.get() : m_back_button.get();
    if (_style != kStyleAllEffects) {
        for (ui::Button* button : {m_edit_button.get(), m_done_button.get()}) {
            ui::Rect place = button->frame();
            place.origin.x = opposite->frame().minX();
            button->setFrame(place);
        }
    }
    layOutTitle();
}

void PostProcessesListVC::reloadData()
{
    m_filters.clear();
    if (m_help_label)
        m_help_label->setHidden(true);
    if (auto mainScreen = owner()) {
        if (_style == kStyleCategory) {
            m_filters = mainScreen->get_filters_for_category(m_current_category);
        } else {
            m_filters = mainScreen->get_pp_only_favorites(m_state);
            if (m_state && m_filters.empty() && m_help_label)
                m_help_label->setHidden(false);
        }
    }
    validateEdit();
    reloadTable();
}

std::optional<ui::IndexPath> PostProcessesListVC::getVisibleRowIndexPath()
{
    if (auto mainScreen = owner()) {
        mainScreen->setM_category_selected(_style == kStyleCategory ? std::optional<std::string>(m_current_category)
                                                                    : std::nullopt);
    }
    return firstVisibleRowScrolledToTop();
}

void PostProcessesListVC::setEditState(bool editing)
{
    view();
    if (editing)
        leavePreviewMode();
    if (_style == kStyleCategory)
        m_back_button->setEnabled(!editing);
    m_table_view->setEditing(editing, true);
}

void PostProcessesListVC::showEditButtons(bool editing)
{
    if (!m_done_button)
        return;
    m_done_button->setHidden(!editing);
    m_edit_button->setHidden(editing || _style == kStyleAllEffects);
}

void PostProcessesListVC::validateEdit()
{
    if (!m_edit_button)
        return;
    if (m_filters.empty()) {
        if (m_table_view && m_table_view->isEditing()) {
            m_table_view->setEditing(false, true);
            showEditButtons(false);
        }
        m_edit_button->setEnabled(false);
    } else {
        m_edit_button->setEnabled(true);
    }
}

void PostProcessesListVC::on_btn_rnd_filter()
{
    if (auto mainScreen = owner())
        mainScreen->on_btn_rnd_filter();
}

void PostProcessesListVC::back()
{
    if (auto* navigation = navigationController())
        navigation->popViewControllerAnimated(true);
}

void PostProcessesListVC::edit()
{
    const bool editing = !m_table_view->isEditing();
    showEditButtons(editing);
    m_table_view->setEditing(editing, true);
}

void PostProcessesListVC::deselectCell(const fnd::Notification& notification)
{
    const std::shared_ptr<PostProcess> effect = notification.userObject<PostProcess>(kPostProcessFilter);
    m_selected_pp = effect;
    if (!notification.userInfo()[kPostProcessNeedReloadTableView].boolValue() || _noNeedReloadTableView)
        return;
    reloadTable();
    // The bottom panel lies over the docked lists' foot: the marked row is
    // shown above it.
    keepRowsClearOfCover();
    // The row of the effect being tried is marked and brought into view, as
    // it changes by Forward, Back or Random as well as by a tap.
    const auto row = std::find(m_filters.begin(), m_filters.end(), effect);
    if (effect && row != m_filters.end())
        showMarkedRow(ui::IndexPath::forRow(int(row - m_filters.begin()), 0));
}

bool PostProcessesListVC::hasEffectAt(const ui::IndexPath& indexPath) const
{
    return indexPath.row >= 0 && size_t(indexPath.row) < m_filters.size();
}

int PostProcessesListVC::tableViewNumberOfRowsInSection(ui::TableView&, int) { return int(m_filters.size()); }

std::shared_ptr<ui::TableViewCell> PostProcessesListVC::tableViewCellForRowAtIndexPath(ui::TableView& tableView,
                                                                                       const ui::IndexPath& indexPath)
{
    auto cell = browser_interfaces::dequeueOrLoadCell<SelectPostProcessCell>(
        tableView, kSelectPostProcessCellIdentifier, kSelectPostProcessCellInterfaceName, this);
    if (!cell)
        return std::make_shared<ui::TableViewCell>();
    if (!hasEffectAt(indexPath))
        return cell;
    const std::shared_ptr<PostProcess>& effect = m_filters[size_t(indexPath.row)];
    cell->pp_index()->setText(std::to_string(effect->get_index() + 1));
    cell->pp_name()->setText(effect->get_display_name());
    cell->img_view()->setImage(effect->get_preview_image());
    cell->img_view()->setNo_frame(!effect->preview_needs_frame());
    cell->setPp(effect);
    if (effect == selected_pp())
        tableView.selectRowAtIndexPath(indexPath, true, ui::TableViewScrollPosition::None);
    cell->setOwner(m_owner);
    cell->lbl_category()->setText(effect->get_categorie());
    cell->img_view()->setColorR(0.16f, 0.16f, 0.16f, 1.0f);
    cell->setup_btn_favorite();
    return cell;
}

std::optional<ui::IndexPath> PostProcessesListVC::tableViewWillSelectRowAtIndexPath(ui::TableView&,
                                                                                    const ui::IndexPath& indexPath)
{
    if (!hasEffectAt(indexPath))
        return std::nullopt;
    std::shared_ptr<PostProcess> effect = m_filters[size_t(indexPath.row)];
    fnd::Notification chosen{std::string(kPostProcessesPresetsCellNeedDeselectAll)};
    chosen.setUserObject(std::string(kPostProcessFilter), effect);
    fnd::NotificationCenter::defaultCenter().post(chosen);
    m_selected_pp = effect;
    if (auto mainScreen = owner()) {
        mainScreen->setSpp_vc_pp_list(m_filters);
        callOwnerOnNextTurn([effect](SelectPostProcessVCOwner& later) { later.on_selected_pp(effect); });
    }
    return indexPath;
}

void PostProcessesListVC::tableViewCommitEditingStyle(ui::TableView&, ui::TableViewCellEditingStyle style,
                                                      const ui::IndexPath& indexPath)
{
    if (style != ui::TableViewCellEditingStyle::Delete || !hasEffectAt(indexPath))
        return;
    // Hidden in the store at once; a hidden favourite stays a favourite.
    m_filters[size_t(indexPath.row)]->setHidden(true);
    m_filters.erase(m_filters.begin() + indexPath.row);
    validateEdit();
    reloadTable();
}

void PostProcessesListVC::tableViewMoveRowAtIndexPath(ui::TableView&, const ui::IndexPath& from,
                                                      const ui::IndexPath& to)
{
    if (!hasEffectAt(from) || !hasEffectAt(to))
        return;
    auto moved = m_filters[size_t(from.row)];
    m_filters.erase(m_filters.begin() + from.row);
    m_filters.insert(m_filters.begin() + to.row, moved);
    unsigned weight = 1;
    for (const std::shared_ptr<PostProcess>& effect : m_filters) {
        if (_style == kStyleFavorites)
            effect->setWeight(weight);
        else if (_style == kStyleCategory)
            effect->setWeightInCategory(weight);
        ++weight;
    }
}
