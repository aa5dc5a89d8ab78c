#pragma once

#include "uikit/IndexPath.h"

#include <optional>
#include <string_view>

// Posted with no object whenever an effect or a preset is chosen, so that
// every list forgets its own highlighted item and at most one stays lit across
// the tabs. An effect choice carries the effect as the user object
// kPostProcessFilter; the main screen adds kPostProcessNeedReloadTableView (YES)
// when the lists must also redraw, and then the list holding the effect shows
// its row, above whatever its owner's listsCoveredBelow() says lies over it.
inline constexpr std::string_view kPostProcessesPresetsCellNeedDeselectAll = "PostProcessesPresetsCellNeedDeselectAll";
inline constexpr std::string_view kPostProcessFilter = "PostProcessFilter";
inline constexpr std::string_view kPostProcessNeedReloadTableView = "PostProcessNeedReloadTableView";

// How the browser and the main screen drive the list shown in a tab.
class SelectPostProcessVCTabList {
public:
    virtual ~SelectPostProcessVCTabList() = default;
    virtual void reloadData() = 0;
    // The first visible row, scrolled to the top; none when no row shows.
    virtual std::optional<ui::IndexPath> getVisibleRowIndexPath() = 0;
    // Kept for the next loading of the list's view.
    virtual void scrollToIndexPath(std::optional<ui::IndexPath> indexPath) = 0;
    virtual void setEditState(bool editing) = 0;
    // Lists that cannot add a row do nothing.
    virtual void addNewCell() {}
};
