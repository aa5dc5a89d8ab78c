#pragma once

#include "Select-PP-Categories-Presets/BorderedImageView.h"
#include "Select-PP-Categories-Presets/SelectPostProcessVCOwner.h"

#include "uikit/ActivityIndicatorView.h"
#include "uikit/AlertView.h"
#include "uikit/Button.h"
#include "uikit/Label.h"
#include "uikit/TableViewCell.h"

#include "foundation/ObservationToken.h"

#include <memory>

class CustomPreset;
class SelectPostProcessVC;
namespace fnd {
class Notification;
}

inline constexpr std::string_view kSelectPresetCellInterfaceName = "SelectPresetCell";
inline constexpr std::string_view kSelectPresetCellIdentifier = "SelectPresetCellIdentifier";

// One preset in the preset list: its preview, name and number of effects,
// with edit and share buttons. It follows the name and preview of the preset
// it shows, and only of that one.
class SelectPresetCell : public ui::TableViewCell, public ui::AlertViewDelegate {
public:
    SelectPresetCell();

    const std::shared_ptr<CustomPreset>& preset() const { return _preset; }
    void setPreset(std::shared_ptr<CustomPreset> preset);
    void setOwner(std::weak_ptr<SelectPostProcessVCOwner> owner) { _owner = std::move(owner); }
    // The browser whose top list a deletion by alert reloads.
    void setSelect_pp_vc(std::weak_ptr<SelectPostProcessVC> browser) { _browser = std::move(browser); }

    void editButtonClick();
    void shareButtonClick();
    void nameDidChange(const fnd::Notification& notification);
    void imageDidChange(const fnd::Notification& notification);
    // The answer to a delete confirmation: any button above the first deletes.
    void alertViewClickedButtonAtIndex(ui::AlertView& alert, int buttonIndex) override;

    void setSelected(bool selected, bool animated) override;
    void setEditing(bool editing, bool animated) override;
    void layoutSubviews() override;

    BorderedImageView* img_view() const { return m_img_view.get(); }
    ui::Label* pp_name() const { return m_pp_name.get(); }
    ui::Label* effectsCountLabel() const { return _effectsCountLabel.get(); }
    ui::Button* btnEdit() const { return _btnEdit.get(); }
    ui::Button* btnShare() const { return _btnShare.get(); }
    ui::View* higlight_view() const { return m_higlight_view.get(); }
    ui::View* mainCellView() const { return _mainCellView.get(); }

    static void registerInterface();

private:
    std::weak_ptr<SelectPostProcessVCOwner> _owner;
    std::weak_ptr<SelectPostProcessVC> _browser;
    std::shared_ptr<ui::View> _mainCellView;
    std::shared_ptr<ui::View> m_higlight_view;
    std::shared_ptr<BorderedImageView> m_img_view;
    std::shared_ptr<ui::Label> m_pp_name, m_pp_name_selected;
    std::shared_ptr<ui::Label> _effectsCountLabel, _effectsCountLabelSelected;
    std::shared_ptr<ui::ActivityIndicatorView> _loadingImageIndicator;
    std::shared_ptr<ui::Button> _btnEdit, _btnShare;
    std::shared_ptr<CustomPreset> _preset;
    // Last: their blocks use the views above, and they end before the cell does.
    fnd::ObservationToken nameObservation_;
    fnd::ObservationToken imageObservation_;
};
