#pragma once

#include "PostProcess/PostProcess.h"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// Effects of this category are never listed, whatever their flags.
inline constexpr std::string_view kHiddenEffectCategory = "Hidden";

// The main screen's answers to the effect browser and the preset loader
// about its catalogue: the visible effects in catalogue order, the
// favourites in the user's order, the categories and their effects, and the
// effect of a name. Every list is a new one, sorted by a strict weak order
// (equal elements compare false), so any sort is well defined and
// repeatable. Main thread only: the orders read the hide-and-order store.
class EffectListQueries {
public:
    using Effects = std::vector<std::shared_ptr<PostProcess>>;

    // m_pp: the catalogue's effects, entry k with get_index() == k.
    explicit EffectListQueries(Effects pp) : m_pp(std::move(pp)) {}

    const Effects& effects() const { return m_pp; }

    // The effects the user has not hidden, outside the "Hidden" category:
    // with favouritesOnly the favourites among them by weight, else all of
    // them in catalogue order.
    Effects get_pp_only_favorites(bool favouritesOnly) const;
    // The first effect whose name equals `name` (case-sensitive) after
    // everything up to and including its first "." is dropped ("12.Sepia"
    // finds "Sepia"); null when none does.
    std::shared_ptr<PostProcess> get_pp_with_name(std::string_view name) const;
    // How many effects are favourites, hidden ones included.
    size_t get_num_fav_filters() const;
    // Every category of the catalogue once, hidden effects' categories
    // included, but not "Hidden"; by the localized case-insensitive order,
    // names equal under it by their text.
    std::vector<std::string> get_categories_names() const;
    // The effects of exactly this category that are not hidden, by weight
    // in the category ("Hidden" lists nothing).
    Effects get_filters_for_category(std::string_view category) const;

    // The orders, as "a sorts before b": catalogue index; weight in
    // Favorites (unsigned), then index; weight in the category, then index.
    static bool indexCompare(const std::shared_ptr<PostProcess>& a, const std::shared_ptr<PostProcess>& b);
    static bool weightCompare(const std::shared_ptr<PostProcess>& a, const std::shared_ptr<PostProcess>& b);
    static bool categoriesWeightCompare(const std::shared_ptr<PostProcess>& a, const std::shared_ptr<PostProcess>& b);

private:
    Effects m_pp;
};
