#include "Select-PP-Categories-Presets/BrowserTabListVC.h"

#include "Select-PP-Categories-Presets/SelectPostProcessVC.h"

#include "uikit/NavigationBar.h"
#include "uikit/ViewBuilders.h"

#include "graphics/Text.h"

#include "foundation/NotificationCenter.h"
#include "foundation/RunLoop.h"

#include <algorithm>

BrowserTabListVC::BrowserTabListVC(std::string nibName) : ui::ViewController(std::move(nibName))
{
    selectionObservation_ = fnd::NotificationCenter::defaultCenter().observe(
        kPostProcessesPresetsCellNeedDeselectAll, nullptr,
        [this](const fnd::Notification& notification) { deselectCell(notification); });
}

BrowserTabListVC::~BrowserTabListVC() { fnd::RunLoop::main().cancelPreviousPerformRequests(this); }

void BrowserTabListVC::viewDidLoad()
{
    reloadData();
    if (m_scroll_path)
        restoreScrollPosition();
    showTitle();
}

void BrowserTabListVC::setTable_view(std::shared_ptr<ui::TableView> table)
{
    m_table_view = std::move(table);
    m_table_view->setDataSource(weakSelf<ui::TableViewDataSource>());
    m_table_view->setDelegate(weakSelf<ui::TableViewDelegate>());
}

void BrowserTabListVC::cancel()
{
    if (auto browser = select_pp_vc())
        browser->cancel();
}

void BrowserTabListVC::scrollToIndexPath(std::optional<ui::IndexPath> indexPath)
{
    m_scroll_path = indexPath;
    if (m_scroll_path && isViewLoaded())
        restoreScrollPosition();
}

void BrowserTabListVC::restoreScrollPosition()
{
    m_table_view->scrollToRowAtIndexPath(*m_scroll_path, ui::TableViewScrollPosition::Top, false);
    m_scroll_path.reset();
}

std::optional<ui::IndexPath> BrowserTabListVC::firstVisibleRowScrolledToTop()
{
    if (!m_table_view)
        return std::nullopt;
    const std::vector<ui::IndexPath> rows = m_table_view->indexPathsForVisibleRows();
    if (rows.empty())
        return std::nullopt;
    m_table_view->scrollToRowAtIndexPath(rows.front(), ui::TableViewScrollPosition::Top, false);
    return rows.front();
}

void BrowserTabListVC::leavePreviewMode()
{
    _noNeedReloadTableView = true;
    if (auto mainScreen = owner(); mainScreen && mainScreen->tool() == SelectPostProcessVCOwner::kEffectPreviewTool)
        mainScreen->setTool(0);
    _noNeedReloadTableView = false;
}

void BrowserTabListVC::reloadTable()
{
    if (!m_table_view)
        return;
    m_table_view->selectRowAtIndexPath(std::nullopt, false, ui::TableViewScrollPosition::None);
    m_table_view->reloadData();
    m_table_view->layoutIfNeeded();
}

void BrowserTabListVC::keepRowsClearOfCover()
{
    if (!m_table_view)
        return;
    const auto mainScreen = owner();
    const std::optional<ui::Float> coveredBelow = mainScreen ? mainScreen->listsCoveredBelow() : std::nullopt;
    ui::Float covered = 0;
    if (coveredBelow && m_table_view->window()) {
        const ui::Rect shown = m_table_view->convertRectToView(m_table_view->bounds(), nullptr);
        covered = std::clamp(shown.maxY() - *coveredBelow, ui::Float(0), shown.height());
    }
    ui::EdgeInsets inset = m_table_view->contentInset();
    inset.bottom = covered;
    m_table_view->setContentInset(inset);
}

void BrowserTabListVC::showMarkedRow(const ui::IndexPath& row)
{
    if (!m_table_view)
        return;
    m_table_view->selectRowAtIndexPath(row, false, ui::TableViewScrollPosition::None);
    ui::Rect clear = m_table_view->rectForRowAtIndexPath(row);
    clear.size.height += m_table_view->contentInset().bottom;
    m_table_view->scrollRectToVisible(clear, false);
    // The rows scrolled in are there at once, for the next tap.
    m_table_view->layoutIfNeeded();
}

void BrowserTabListVC::viewWillAppear(bool) { layOutTitle(); }

void BrowserTabListVC::viewDidAppear(bool) { keepRowsClearOfCover(); }

void BrowserTabListVC::showTitle()
{
    if (!m_title)
        return;
    m_title->setText(title());
    layOutTitle();
}

void BrowserTabListVC::layOutTitle()
{
    if (!m_title || !m_title->superview())
        return;
    constexpr ui::Float kGap = 5;
    const ui::Rect bar = m_title->frame();
    // The bar is as wide as the list's interface, whatever its screen was stretched to.
    const ui::Float width = browser_list_interface::kWidth;
    ui::Float left = kGap, right = width - kGap;
    for (const auto& view : m_title->superview()->subviews()) {
        const auto* button = dynamic_cast<const ui::Button*>(view.get());
        if (!button || button->isHidden() || button->alpha() <= 0 || button->frame().minY() >= bar.maxY())
            continue;
        if (button->frame().midX() < width / 2)
            left = std::max(left, button->frame().maxX() + kGap);
        else
            right = std::min(right, button->frame().minX() - kGap);
    }
    const auto [x, titleWidth] =
        ui::titlePlaceBetween(width, left, right, gfx::sizeWithFont(m_title->text(), m_title->font()).width);
    m_title->setLineBreakMode(ui::LineBreakMode::TailTruncation);
    m_title->setFrame(ui::Rect(x, bar.minY(), titleWidth, bar.height()));
}

void BrowserTabListVC::callOwnerOnNextTurn(std::function<void(SelectPostProcessVCOwner&)> call)
{
    // The list is the target: a list that goes first takes its pending calls with it.
    fnd::RunLoop::main().performAfterDelay(0, weakSelf<BrowserTabListVC>(), [call](BrowserTabListVC& list) {
        if (auto mainScreen = list.owner())
            call(*mainScreen);
    });
}

namespace browser_list_interface {

std::shared_ptr<ui::View> makeScreen(BrowserTabListVC& list, ui::Float rowHeight)
{
    auto screen = std::make_shared<ui::View>(ui::Rect(0, 0, kWidth, kHeight));
    screen->setBackgroundColor(ui::Color::gray(0.12f));
    auto title = ui::makeLabel(ui::Rect(80, 0, kWidth - 160, kBarHeight), "", ui::Font::boldSystemFont(18),
                               ui::Color::white(), ui::TextAlignment::Center);
    screen->addSubview(title);
    auto table = std::make_shared<ui::TableView>(ui::Rect(0, kBarHeight, kWidth, kHeight - kBarHeight));
    table->setRowHeight(rowHeight);
    table->setBackgroundColor(ui::Color::clear());
    table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    screen->addSubview(table);
    list.setView(screen);
    list.setTitle_label(title);
    list.setTable_view(table);
    return screen;
}

std::shared_ptr<ui::Button> makeBarButton(ui::View& screen, ui::Float x, const std::string& title)
{
    auto button = ui::makeButton(ui::Rect(x, 6, 70, 32), title, ui::Font::boldSystemFont(15), ui::Color::white());
    button->setAccessibilityLabel(title);
    screen.addSubview(button);
    return button;
}

std::shared_ptr<ui::Label> makeHelpLabel(ui::View& screen, const std::string& text)
{
    auto label = ui::makeLabel(ui::Rect(20, 200, kWidth - 40, 120), text, ui::Font::systemFont(16),
                               ui::Color::gray(0.75f), ui::TextAlignment::Center);
    label->setNumberOfLines(0);
    label->setHidden(true);
    screen.addSubview(label);
    return label;
}

}  // namespace browser_list_interface
