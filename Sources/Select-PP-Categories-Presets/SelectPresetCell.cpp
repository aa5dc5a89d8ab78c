#include "Select-PP-Categories-Presets/SelectPresetCell.h"

#include "Select-PP-Categories-Presets/BrowserInterfaces.h"

#include "Select-PP-Categories-Presets/BrowserCellLooks.h"
#include "Select-PP-Categories-Presets/CustomPreset.h"
#include "Select-PP-Categories-Presets/CustomPresetsManager.h"
#include "Select-PP-Categories-Presets/SelectPostProcessVC.h"

#include "uikit/ViewBuilders.h"

#include "foundation/NotificationCenter.h"

namespace {

constexpr const char* kEditImageName = "preset_edit.png";
constexpr const char* kShareImageName = "preset_share.png";
const ui::Rect kPresetNameFrame(140, 36, 170, 40);

}  // namespace

SelectPresetCell::SelectPresetCell()
    : ui::TableViewCell(ui::TableViewCellStyle::Default, std::string(kSelectPresetCellIdentifier))
{
    auto frame = browser_cell_looks::buildCellFrame(*this, ui::Rect(10, 10, 120, 120));
    _mainCellView = frame.main;
    m_higlight_view = frame.highlight;
    m_img_view = frame.thumbnail;
    _loadingImageIndicator = std::make_shared<ui::ActivityIndicatorView>();
    _loadingImageIndicator->setCenter(m_img_view->center());
    _mainCellView->addSubview(_loadingImageIndicator);

    const ui::Color lit = browser_cell_looks::kLitTextColor;
    m_pp_name = ui::makeLabel(kPresetNameFrame, "", ui::Font::boldSystemFont(16), ui::Color::white());
    m_pp_name_selected = ui::makeLabel(kPresetNameFrame, "", ui::Font::boldSystemFont(16), lit);
    _effectsCountLabel = ui::makeLabel(ui::Rect(140, 76, 60, 20), "", ui::Font::systemFont(14), ui::Color::gray(0.7f));
    _effectsCountLabelSelected = ui::makeLabel(ui::Rect(140, 76, 60, 20), "", ui::Font::systemFont(14), lit);
    for (auto* selected : {m_pp_name_selected.get(), _effectsCountLabelSelected.get()})
        selected->setAlpha(0);
    for (const auto& label : {m_pp_name, m_pp_name_selected, _effectsCountLabel, _effectsCountLabelSelected})
        _mainCellView->addSubview(label);

    _btnEdit = ui::makeImageButton(ui::Rect(220, 96, 40, 40), kEditImageName);
    _btnEdit->setAccessibilityLabel("Edit preset");
    _btnShare = ui::makeImageButton(ui::Rect(270, 96, 40, 40), kShareImageName);
    _btnShare->setAccessibilityLabel("Share preset");
    _mainCellView->addSubview(_btnEdit);
    _mainCellView->addSubview(_btnShare);
}

void SelectPresetCell::registerInterface()
{
    browser_interfaces::registerCellInterface<SelectPresetCell>(kSelectPresetCellInterfaceName, [] {
        auto cell = std::make_shared<SelectPresetCell>();
        cell->_btnEdit->addTarget(cell.get(), &SelectPresetCell::editButtonClick, ui::ControlEventTouchUpInside);
        cell->_btnShare->addTarget(cell.get(), &SelectPresetCell::shareButtonClick, ui::ControlEventTouchUpInside);
        return cell;
    });
}

void SelectPresetCell::setPreset(std::shared_ptr<CustomPreset> preset)
{
    if (preset == _preset)
        return;
    // The old preset's notifications must not reach this cell any more.
    nameObservation_.reset();
    imageObservation_.reset();
    _preset = std::move(preset);
    if (!_preset)
        return;
    m_pp_name->setText(*_preset->name());
    _effectsCountLabel->setText("x" + std::to_string(_preset->ppStackArray().size()));
    m_img_view->setImage(_preset->previewImage());
    m_img_view->setColorR(0.16f, 0.16f, 0.16f, 1.0f);
    auto& center = fnd::NotificationCenter::defaultCenter();
    nameObservation_ = center.observe(kCustomPresetNameDidChangeNotification, _preset.get(),
                                      [this](const fnd::Notification& n) { nameDidChange(n); });
    imageObservation_ = center.observe(kCustomPresetImageDidChangeNotification, _preset.get(),
                                       [this](const fnd::Notification& n) { imageDidChange(n); });
}

void SelectPresetCell::nameDidChange(const fnd::Notification&)
{
    if (_preset)
        m_pp_name->setText(*_preset->name());
}

void SelectPresetCell::imageDidChange(const fnd::Notification&)
{
    if (_preset)
        m_img_view->setImage(_preset->previewImage());
}

void SelectPresetCell::editButtonClick()
{
    if (auto owner = _owner.lock(); owner && _preset)
        owner->showModifiyPreset(_preset);
}

void SelectPresetCell::shareButtonClick()
{
    if (auto owner = _owner.lock(); owner && _preset)
        owner->beginPresetSharingWithCode(_preset);
}

void SelectPresetCell::alertViewClickedButtonAtIndex(ui::AlertView&, int buttonIndex)
{
    if (buttonIndex <= 0 || !_preset)
        return;
    CustomPresetsManager::sharedCustomPresetsManager().deletePreset(_preset);
    if (auto browser = _browser.lock())
        browser->reloadSelectedTopList();
}

void SelectPresetCell::setSelected(bool selected, bool animated)
{
    ui::TableViewCell::setSelected(selected, animated);
    browser_cell_looks::applySelectionLook(animated, [this, selected] {
        browser_cell_looks::showSelected(selected, *m_higlight_view,
                                         {{m_pp_name.get(), m_pp_name_selected.get()},
                                          {_effectsCountLabel.get(), _effectsCountLabelSelected.get()}});
    });
}

void SelectPresetCell::setEditing(bool editing, bool animated)
{
    setClipsToBounds(false);
    browser_cell_looks::applyEditLook(editing, *_mainCellView, *m_img_view, {_btnEdit.get(), _btnShare.get()});
    ui::TableViewCell::setEditing(editing, animated);
}

void SelectPresetCell::layoutSubviews()
{
    ui::TableViewCell::layoutSubviews();
    browser_cell_looks::endTextsBeforeRowEnd(*this, *_mainCellView, kPresetNameFrame.maxX(),
                                             {m_pp_name.get(), m_pp_name_selected.get()});
}
