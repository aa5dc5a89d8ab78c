#include "Select-PP-Categories-Presets/PostProcessesCategoriesListVC.h"

#include "Select-PP-Categories-Presets/BrowserInterfaces.h"

#include "Select-PP-Categories-Presets/PostProcessesListVC.h"

#include "PostProcess/PostProcess.h"

#include "uikit/NavigationController.h"
#include "uikit/ViewBuilders.h"

#include "foundation/Log.h"
#include "foundation/UserDefaults.h"

#include <algorithm>

namespace {

constexpr const char* kShowHideArrowAnimation = "ShowHideArrow";
constexpr const char* kArrowImageName = "categories_arrow.png";
constexpr double kArrowFadeDuration = 0.3;

}  // namespace

// ---- the cell

PostProcessCategorieCell::PostProcessCategorieCell()
    : ui::TableViewCell(ui::TableViewCellStyle::Default, std::string(kPostProcessCategorieCellIdentifier))
{
    using browser_list_interface::kWidth;
    const ui::Float height = PostProcessesCategoriesListVC::kRowHeight;
    setFrame(ui::Rect(0, 0, kWidth, height));
    m_iv = ui::makeImageView(ui::Rect(0, 0, kWidth, height), kCategoriesCellImageName);
    contentView()->addSubview(m_iv);
    m_lbl_name =
        ui::makeLabel(ui::Rect(20, 0, kWidth - 70, height), "", ui::Font::boldSystemFont(18), ui::Color::white());
    contentView()->addSubview(m_lbl_name);
    m_arrow = ui::makeImageView(ui::Rect(kWidth - 40, (height - 20) / 2, 20, 20), kArrowImageName);
    contentView()->addSubview(m_arrow);
}

void PostProcessCategorieCell::registerInterface()
{
    browser_interfaces::registerCellInterface<PostProcessCategorieCell>(
        kPostProcessCategorieCellInterfaceName, [] { return std::make_shared<PostProcessCategorieCell>(); });
}

void PostProcessCategorieCell::setEditing(bool editing, bool animated)
{
    ui::View::beginAnimations(kShowHideArrowAnimation);
    ui::View::setAnimationDuration(kArrowFadeDuration);
    m_arrow->setAlpha(editing ? 0 : 1);
    ui::View::commitAnimations();
    ui::TableViewCell::setEditing(editing, animated);
}

// ---- the list

PostProcessesCategoriesListVC::PostProcessesCategoriesListVC()
    : BrowserTabListVC(std::string(kPostProcessesCategoriesListVCInterfaceName))
{
}

void PostProcessesCategoriesListVC::initWithOwner(std::weak_ptr<SelectPostProcessVCOwner> owner, bool)
{
    m_owner = std::move(owner);
}

void PostProcessesCategoriesListVC::registerInterface()
{
    using namespace browser_list_interface;
    PostProcessCategorieCell::registerInterface();
    browser_interfaces::registerInterfaceOf<PostProcessesCategoriesListVC>(
        kPostProcessesCategoriesListVCInterfaceName, [](auto& owner) {
            auto* list = &owner;
            auto screen = makeScreen(*list, kRowHeight);
            list->m_cancel_button = makeBarButton(*screen, kWidth - 76, "Cancel");
            list->m_cancel_button->addTarget(static_cast<BrowserTabListVC*>(list), &BrowserTabListVC::cancel,
                                             ui::ControlEventTouchUpInside);
            list->m_edit_button = makeBarButton(*screen, 6, "Edit");
            list->m_edit_button->addTarget(list, &PostProcessesCategoriesListVC::edit, ui::ControlEventTouchUpInside);
            list->m_done_button = makeBarButton(*screen, 6, "Done");
            list->m_done_button->addTarget(list, &PostProcessesCategoriesListVC::edit, ui::ControlEventTouchUpInside);
            list->m_done_button->setHidden(true);
            return browser_interfaces::Objects{screen};
        });
}

std::vector<std::string> PostProcessesCategoriesListVC::customOrderOr(std::vector<std::string> ownerOrder) const
{
    // The stored order is a preference, never the list itself: an update may
    // rename or drop a category, and a stale or repeated name must not hide
    // one from the tab. Names the catalogue knows come first, once each, in
    // the stored order; the categories the order lacks follow in catalogue
    // order. A damaged value (not an array) counts as absent, and entries that
    // are not names are passed over.
    const fnd::Value saved = fnd::UserDefaults::standard().objectForKey(kSortedCategoriesCustomKey);
    if (!saved.isArray())
        return ownerOrder;
    std::vector<std::string> names;
    names.reserve(ownerOrder.size());
    const auto listed = [&names](const std::string& name) {
        return std::find(names.begin(), names.end(), name) != names.end();
    };
    for (const fnd::Value& entry : saved.arrayValue()) {
        if (!entry.isString())
            continue;
        const std::string& name = entry.string();
        const bool known = std::find(ownerOrder.begin(), ownerOrder.end(), name) != ownerOrder.end();
        if (known && !listed(name))
            names.push_back(name);
    }
    for (std::string& name : ownerOrder)
        if (!listed(name))
            names.push_back(std::move(name));
    return names;
}

void PostProcessesCategoriesListVC::reloadData()
{
    // Built once: later changes of the catalogue wait for the next browser.
    if (!m_list_built) {
        if (auto mainScreen = owner()) {
            m_list = customOrderOr(mainScreen->get_categories_names());
            m_list_built = true;
        }
    }
    reloadTable();
}

// Back into the category whose list was open when the browser closed, at its
// remembered row; without one, to the remembered category row.
void PostProcessesCategoriesListVC::restoreScrollPosition()
{
    auto mainScreen = owner();
    const std::optional<std::string> remembered = mainScreen ? mainScreen->m_category_selected() : std::nullopt;
    if (!remembered) {
        BrowserTabListVC::restoreScrollPosition();
        return;
    }
    const auto found = std::find(m_list.begin(), m_list.end(), *remembered);
    if (found == m_list.end()) {
        fnd::log("Caught CategoryNotFound: the remembered category \"" + *remembered +
                 "\" is not in the category list");
        return;
    }
    const ui::IndexPath row = ui::IndexPath::forRow(int(found - m_list.begin()), 0);
    m_table_view->selectRowAtIndexPath(row, false, ui::TableViewScrollPosition::Top);
    tableViewDidSelectRowAtIndexPath(*m_table_view, row);
}

std::optional<ui::IndexPath> PostProcessesCategoriesListVC::getVisibleRowIndexPath()
{
    if (auto mainScreen = owner())
        mainScreen->setM_category_selected(std::nullopt);
    return firstVisibleRowScrolledToTop();
}

void PostProcessesCategoriesListVC::setEditState(bool editing)
{
    view();
    m_table_view->setEditing(editing, true);
    saveSortingWhenChanged();
}

void PostProcessesCategoriesListVC::edit()
{
    const bool editing = !m_table_view->isEditing();
    m_done_button->setHidden(!editing);
    m_edit_button->setHidden(editing);
    m_cancel_button->setEnabled(!editing);
    m_table_view->setEditing(editing, true);
    saveSortingWhenChanged();
}

void PostProcessesCategoriesListVC::saveSortingWhenChanged()
{
    if (m_table_view->isEditing() || !_needSaveSorting)
        return;
    fnd::Value::Array names(m_list.begin(), m_list.end());
    fnd::UserDefaults& defaults = fnd::UserDefaults::standard();
    defaults.setObject(fnd::Value(std::move(names)), kSortedCategoriesCustomKey);
    defaults.synchronize();
    _needSaveSorting = false;
}

void PostProcessesCategoriesListVC::deselectCell(const fnd::Notification& notification)
{
    m_selected_pp = notification.userObject<PostProcess>(kPostProcessFilter);
}

int PostProcessesCategoriesListVC::tableViewNumberOfRowsInSection(ui::TableView&, int) { return int(m_list.size()); }

std::shared_ptr<ui::TableViewCell>
PostProcessesCategoriesListVC::tableViewCellForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath)
{
    auto cell = browser_interfaces::dequeueOrLoadCell<PostProcessCategorieCell>(
        tableView, kPostProcessCategorieCellIdentifier, kPostProcessCategorieCellInterfaceName, this);
    if (!cell)
        return std::make_shared<ui::TableViewCell>();
    if (indexPath.row >= 0 && size_t(indexPath.row) < m_list.size())
        cell->lbl_name()->setText(m_list[size_t(indexPath.row)]);
    return cell;
}

void PostProcessesCategoriesListVC::tableViewMoveRowAtIndexPath(ui::TableView&, const ui::IndexPath& from,
                                                                const ui::IndexPath& to)
{
    const auto size = m_list.size();
    if (from.row < 0 || to.row < 0 || size_t(from.row) >= size || size_t(to.row) >= size)
        return;
    std::string moved = m_list[size_t(from.row)];
    m_list.erase(m_list.begin() + from.row);
    m_list.insert(m_list.begin() + to.row, std::move(moved));
    _needSaveSorting = true;
}

void PostProcessesCategoriesListVC::tableViewDidSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath)
{
    if (indexPath.row < 0 || size_t(indexPath.row) >= m_list.size())
        return;
    const std::string& category = m_list[size_t(indexPath.row)];
    auto effects = std::make_shared<PostProcessesListVC>();
    effects->setSelected_pp(m_selected_pp);
    bool animated = true;
    auto mainScreen = owner();
    if (m_scroll_path && mainScreen && mainScreen->m_category_selected() == category) {
        // Coming back to where the browser was closed: straight there.
        effects->scrollToIndexPath(m_scroll_path);
        m_scroll_path.reset();
        mainScreen->setM_category_selected(std::nullopt);
        animated = false;
    }
    effects->initWithOwner(m_owner, category);
    effects->setTitle(category);
    effects->setStyle(PostProcessesListVC::kStyleCategory);
    effects->setSelect_pp_vc(m_select_pp_vc);
    if (auto* navigation = navigationController())
        navigation->pushViewController(effects, animated);
}
