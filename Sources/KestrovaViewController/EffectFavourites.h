#pragma once

#include "PostProcess/PostProcess.h"

#include <memory>
#include <string_view>
#include <vector>

namespace ui {
class Button;
}

// The favourite button's images, by state of the selected effect.
inline constexpr std::string_view kFavouriteOnImageName = "star_on.png";
inline constexpr std::string_view kFavouriteOffImageName = "star_off.png";

// What the main screen keeps per catalogue effect beyond its parameters: the
// favourite flags, stored as bool user defaults under each effect's
// favoriteKey() (an absent key reads NO), the favourite button that shows
// and flips the selected effect's flag, and the options screen's resets.
//
// It is the catalogue's owner as far as favourites go: the main screen
// builds the catalogue with itself as owner and hands save_favorite on here.
// Main thread only.
class EffectFavourites : public PostProcessOwner {
public:
    using Effects = std::vector<std::shared_ptr<PostProcess>>;

    // The catalogue's effects (set once the catalogue is built).
    void setEffects(Effects pp) { m_pp = std::move(pp); }

    // Stores that effect's flag and synchronizes the user defaults.
    void save_favorite(PostProcess* effect) override;
    // Stores every flag, then synchronizes once.
    void save_favorites();
    // Sets every flag from the user defaults.
    void load_favorites();
    // Clears every flag and stores them all: the keys stay, holding NO.
    void resetFavorits();
    // Every effect's parameters back to their defaults, saved values removed.
    void resetParametrs();
    // tmp_process on every effect.
    void do_tmp_process();

    // The favourite button: flips the selected effect's flag (stored at
    // once), then shows it. Nothing happens without a selected effect.
    static void on_btn_add_to_fav(PostProcess* selected, ui::Button& m_btn_add_to_fav);
    // The button's normal-state image: the "on" star for a favourite, else
    // the "off" star (also without a selected effect).
    static void update_btn_fav(const PostProcess* selected, ui::Button& m_btn_add_to_fav);

private:
    Effects m_pp;
};
