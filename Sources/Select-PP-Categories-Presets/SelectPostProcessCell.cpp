#include "Select-PP-Categories-Presets/SelectPostProcessCell.h"

#include "Select-PP-Categories-Presets/BrowserInterfaces.h"

#include "Select-PP-Categories-Presets/BrowserCellLooks.h"

#include "PostProcess/PostProcess.h"

#include "uikit/ViewBuilders.h"

namespace {

// The favourite star stands at the row's right end, in the part that edit
// mode hides; the texts left of it stop a gap before it.
constexpr ui::Float kHidingPartLeft = 270;
constexpr ui::Float kStarLeft = 5;
constexpr ui::Float kTextLeft = 168;
constexpr ui::Float kTextGap = 4;
constexpr ui::Float kTextWidth = kHidingPartLeft + kStarLeft - kTextGap - kTextLeft;
// A long name shrinks this far, then ends in an ellipsis.
constexpr ui::Float kSmallestNameSize = 12;

std::shared_ptr<ui::Label> nameLabel(const ui::Color& colour)
{
    auto name = ui::makeLabel(ui::Rect(kTextLeft, 40, kTextWidth, 40), "", ui::Font::boldSystemFont(16), colour);
    name->setAdjustsFontSizeToFitWidth(true);
    name->setMinimumFontSize(kSmallestNameSize);
    name->setLineBreakMode(ui::LineBreakMode::TailTruncation);
    return name;
}

}  // namespace

SelectPostProcessCell::SelectPostProcessCell()
    : ui::TableViewCell(ui::TableViewCellStyle::Default, std::string(kSelectPostProcessCellIdentifier))
{
    auto frame = browser_cell_looks::buildCellFrame(*this, ui::Rect(40, 10, 120, 120));
    _mainCellView = frame.main;
    m_higlight_view = frame.highlight;
    m_img_view = frame.thumbnail;
    m_pp_index = ui::makeLabel(ui::Rect(4, 60, 34, 20), "", ui::Font::systemFont(13), ui::Color::gray(0.7f),
                               ui::TextAlignment::Center);
    _mainCellView->addSubview(m_pp_index);
    m_pp_name = nameLabel(ui::Color::white());
    m_pp_name_selected = nameLabel(browser_cell_looks::kLitTextColor);
    m_pp_name_selected->setAlpha(0);
    _mainCellView->addSubview(m_pp_name);
    _mainCellView->addSubview(m_pp_name_selected);
    m_lbl_category =
        ui::makeLabel(ui::Rect(kTextLeft, 80, kTextWidth, 20), "", ui::Font::systemFont(13), ui::Color::gray(0.6f));
    _mainCellView->addSubview(m_lbl_category);

    // What has no use while rows are reordered or hidden.
    m_hiding_view = std::make_shared<ui::View>(ui::Rect(kHidingPartLeft, 0, 50, browser_cell_looks::kCellHeight));
    m_hiding_view->setBackgroundColor(ui::Color::clear());
    m_btn_add_to_fav = ui::makeImageButton(ui::Rect(kStarLeft, 50, 40, 40), kNotFavouriteStarImageName);
    m_btn_add_to_fav->setImage(gfx::Image::named(std::string(kFavouriteStarImageName)), ui::ControlStateSelected);
    m_btn_add_to_fav->setAccessibilityLabel("Favorite");
    m_hiding_view->addSubview(m_btn_add_to_fav);
    _mainCellView->addSubview(m_hiding_view);
}

void SelectPostProcessCell::registerInterface()
{
    browser_interfaces::registerCellInterface<SelectPostProcessCell>(kSelectPostProcessCellInterfaceName, [] {
        auto cell = std::make_shared<SelectPostProcessCell>();
        cell->m_btn_add_to_fav->addTarget(cell.get(), &SelectPostProcessCell::on_btn_fav,
                                          ui::ControlEventTouchUpInside);
        return cell;
    });
}

void SelectPostProcessCell::on_btn_fav()
{
    if (!m_pp)
        return;
    m_pp->on_add_to_fav();
    setup_btn_favorite();
}

void SelectPostProcessCell::setup_btn_favorite() { m_btn_add_to_fav->setSelected(m_pp && m_pp->favorite()); }

void SelectPostProcessCell::setSelected(bool selected, bool animated)
{
    ui::TableViewCell::setSelected(selected, animated);
    browser_cell_looks::applySelectionLook(animated, [this, selected] {
        browser_cell_looks::showSelected(selected, *m_higlight_view, {{m_pp_name.get(), m_pp_name_selected.get()}});
    });
}

void SelectPostProcessCell::setEditing(bool editing, bool animated)
{
    // The number would stand under the delete control.
    browser_cell_looks::applyEditLook(editing, *_mainCellView, *m_img_view, {m_hiding_view.get(), m_pp_index.get()});
    ui::TableViewCell::setEditing(editing, animated);
}

void SelectPostProcessCell::layoutSubviews()
{
    ui::TableViewCell::layoutSubviews();
    browser_cell_looks::endTextsBeforeRowEnd(*this, *_mainCellView, kTextLeft + kTextWidth,
                                             {m_pp_name.get(), m_pp_name_selected.get(), m_lbl_category.get()});
}
