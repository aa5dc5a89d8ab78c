#pragma once

#include "Select-PP-Categories-Presets/BorderedImageView.h"
#include "Select-PP-Categories-Presets/SelectPostProcessVCOwner.h"

#include "uikit/Button.h"
#include "uikit/Label.h"
#include "uikit/TableViewCell.h"

#include <memory>

class PostProcess;

inline constexpr std::string_view kSelectPostProcessCellInterfaceName = "SelectPostProcessCell";
inline constexpr std::string_view kSelectPostProcessCellIdentifier = "SelectPostProcessCellIdentifier";
inline constexpr std::string_view kFavouriteStarImageName = "fav_star_on.png";
inline constexpr std::string_view kNotFavouriteStarImageName = "fav_star_off.png";

// One effect in an effect list: its thumbnail, number, name and category, and
// the star that makes it a favourite.
class SelectPostProcessCell : public ui::TableViewCell {
public:
    SelectPostProcessCell();

    const std::shared_ptr<PostProcess>& pp() const { return m_pp; }
    void setPp(std::shared_ptr<PostProcess> pp) { m_pp = std::move(pp); }
    void setOwner(std::weak_ptr<SelectPostProcessVCOwner> owner) { m_owner = std::move(owner); }

    // The star: flips the effect's favourite flag (stored at once).
    void on_btn_fav();
    // The star is lit exactly when the effect is a favourite.
    void setup_btn_favorite();

    void setSelected(bool selected, bool animated) override;
    void setEditing(bool editing, bool animated) override;
    void layoutSubviews() override;

    BorderedImageView* img_view() const { return m_img_view.get(); }
    ui::Label* pp_name() const { return m_pp_name.get(); }
    ui::Label* pp_name_selected() const { return m_pp_name_selected.get(); }
    ui::Label* pp_index() const { return m_pp_index.get(); }
    ui::Label* lbl_category() const { return m_lbl_category.get(); }
    ui::Button* btn_add_to_fav() const { return m_btn_add_to_fav.get(); }
    ui::View* higlight_view() const { return m_higlight_view.get(); }
    ui::View* mainCellView() const { return _mainCellView.get(); }
    ui::View* hiding_view() const { return m_hiding_view.get(); }

    static void registerInterface();

private:
    std::shared_ptr<PostProcess> m_pp;
    std::weak_ptr<SelectPostProcessVCOwner> m_owner;
    std::shared_ptr<ui::View> _mainCellView;
    std::shared_ptr<ui::View> m_higlight_view;
    std::shared_ptr<ui::View> m_hiding_view;
    std::shared_ptr<BorderedImageView> m_img_view;
    std::shared_ptr<ui::Label> m_pp_name;
    std::shared_ptr<ui::Label> m_pp_name_selected;
    std::shared_ptr<ui::Label> m_pp_index;
    std::shared_ptr<ui::Label> m_lbl_category;
    std::shared_ptr<ui::Button> m_btn_add_to_fav;
};
