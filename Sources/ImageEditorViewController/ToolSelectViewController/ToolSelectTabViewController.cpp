#include "ImageEditorViewController/ToolSelectViewController/ToolSelectTabViewController.h"

#include "ImageEditorViewController/ToolSelectViewController/CustomCellBackgroundView.h"
#include "ImageEditorViewController/ToolSelectViewController/ToolSelectCell.h"
#include "ImageEditorViewController/ToolSelectViewController/ToolSelectInterfaces.h"

namespace {

constexpr gfx::Float kHeaderHeight = 40;

struct CellKind {
    const char* reuseIdentifier;
    CustomCellPosition position;
};

// The rounded group's ends follow the row's place in the list.
CellKind cellKindForRow(int row, int rows)
{
    if (rows == 1)
        return {"ToolSelectCellIdentifierSingle", CustomCellPositionSingle};
    if (row == 0)
        return {"ToolSelectCellIdentifierTop", CustomCellPositionTop};
    if (row == rows - 1)
        return {"ToolSelectCellIdentifierBottom", CustomCellPositionBottom};
    return {"ToolSelectCellIdentifierMiddle", CustomCellPositionMiddle};
}

}  // namespace

ToolSelectTabViewController::ToolSelectTabViewController() : ui::ViewController(kNibName)
{
    registerToolSelectInterfaces();
}

void ToolSelectTabViewController::add_tool_with_name(const std::string& name, int32_t identifier)
{
    tools_.append(fnd::Value::dictionary({{"id", fnd::Value(identifier)}, {"name", fnd::Value(name)}}));
}

void ToolSelectTabViewController::on_cancel_touched()
{
    if (auto d = delegate())
        d->tool_select_tab_view_controller_on_cancel(*this);
}

void ToolSelectTabViewController::viewDidLoad()
{
    if (!table_view_)
        return;
    table_view_->setSeparatorColor(gfx::Color::white());
    table_view_->setBackgroundColor(gfx::Color::clear());
    table_view_->setOpaque(false);
    table_view_->setDataSource(weakSelf<ToolSelectTabViewController>());
    table_view_->setDelegate(weakSelf<ToolSelectTabViewController>());
}

int ToolSelectTabViewController::tableViewNumberOfRowsInSection(ui::TableView& /*tableView*/, int /*section*/)
{
    return int(tools_.count());
}

std::shared_ptr<ui::TableViewCell>
ToolSelectTabViewController::tableViewCellForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath)
{
    const CellKind kind = cellKindForRow(indexPath.row, int(tools_.count()));
    auto cell =
        std::dynamic_pointer_cast<ToolSelectCell>(tableView.dequeueReusableCellWithIdentifier(kind.reuseIdentifier));
    if (!cell) {
        cell = std::make_shared<ToolSelectCell>(ui::TableViewCellStyle::Default, kind.reuseIdentifier);
        cell->textLabel()->setTextColor(gfx::Color::white());
        auto background = std::make_shared<CustomCellBackgroundView>(cell->bounds());
        background->setFillColor(gfx::Color::clear());
        background->setBorderColor(gfx::Color::white());
        background->setPosition(kind.position);
        cell->setBackgroundView(background);
    }
    cell->setCell_text(tools_[size_t(indexPath.row)]["name"].string());
    return cell;
}

std::optional<gfx::Float> ToolSelectTabViewController::tableViewHeightForHeaderInSection(ui::TableView& /*tableView*/,
                                                                                         int /*section*/)
{
    return kHeaderHeight;
}

void ToolSelectTabViewController::tableViewDidSelectRowAtIndexPath(ui::TableView& /*tableView*/,
                                                                   const ui::IndexPath& indexPath)
{
    if (size_t(indexPath.row) >= tools_.count())
        return;
    const auto identifier = int32_t(tools_[size_t(indexPath.row)]["id"].integerValue());
    if (auto d = delegate())
        d->tool_select_tab_view_controller_tool_did_selected(*this, identifier);
}
