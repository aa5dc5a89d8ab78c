#pragma once

#include "foundation/Value.h"

#include <optional>
#include <string_view>

namespace fnd {
class UserDefaults;
}

// The user defaults keys of the three dictionaries. The first holds hidden
// flags although its key says "Visible".
inline constexpr std::string_view kSortHidePPSupportManagerVisibleDictionaryKey =
    "SortHidePPSupportManagerVisibleDictionary";
inline constexpr std::string_view kSortHidePPSupportManagerCategoriesWeightDictionaryKey =
    "SortHidePPSupportManagerCategoriesWeightDictionary";
inline constexpr std::string_view kSortHidePPSupportManagerWeightDictionaryKey =
    "SortHidePPSupportManagerWeightDictionary";

// Per effect name: whether the effect is hidden from the browser, its weight
// (1-based position) inside its category and its weight in Favorites; 0 means
// never ordered. Kept in three dictionaries in the user defaults, each loaded
// on first use and written back, all of them, by every setter.
//
// Main thread only.
class SortHidePostProcessSupportManager {
public:
    // The process-wide store over the standard user defaults.
    static SortHidePostProcessSupportManager& sharedSortHidePostProcessSupportManager();

    // A store over the given defaults (null: the standard defaults, looked up
    // at each use). The shared store is the one the application uses.
    explicit SortHidePostProcessSupportManager(fnd::UserDefaults* defaults = nullptr);
    SortHidePostProcessSupportManager(const SortHidePostProcessSupportManager&) = delete;
    SortHidePostProcessSupportManager& operator=(const SortHidePostProcessSupportManager&) = delete;

    // The dictionaries, loaded on first use (a missing or malformed key gives
    // an empty dictionary).
    const fnd::Value::Dictionary& ppVisibleDictionary();
    const fnd::Value::Dictionary& ppCategoriesWeightDictionary();
    const fnd::Value::Dictionary& ppWeightDictionary();

    // The stored value, or NO / 0 for a name without an entry (and for an
    // entry that is not a number).
    bool isHiddenForPPName(std::string_view name);
    unsigned weightInCategoryForPPName(std::string_view name);
    unsigned weightForPPName(std::string_view name);

    // Store the value under the name (an explicit NO stays as an entry), then save.
    void setHidden(bool hidden, std::string_view name);
    void setWeightInCategory(unsigned weight, std::string_view name);
    void setWeight(unsigned weight, std::string_view name);

    // Writes every loaded dictionary under its key (dictionaries never loaded
    // are left alone), then synchronizes.
    void save();
    // Forgets the loaded dictionaries, removes the three keys, synchronizes:
    // every effect visible and unordered.
    void resetToDefaults();

private:
    fnd::UserDefaults& defaults() const;
    fnd::Value::Dictionary& load(std::optional<fnd::Value::Dictionary>& slot, std::string_view key);
    static unsigned weightOf(const fnd::Value::Dictionary& dictionary, std::string_view name);

    fnd::UserDefaults* m_defaults;
    std::optional<fnd::Value::Dictionary> _ppVisibleDictionary;
    std::optional<fnd::Value::Dictionary> _ppCategoriesWeightDictionary;
    std::optional<fnd::Value::Dictionary> _ppWeightDictionary;
};
