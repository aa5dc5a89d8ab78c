#pragma once

#include "facebook/requests/FCRequest.h"
#include "facebook/requests/FCRequestConnection.h"

#include "uikit/TableView.h"
#include "uikit/TableViewCell.h"

#include "graphics/Image.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

// What the picker's two lists (friends, albums) share: their rows, the
// reveal once loaded, picture addresses and alerts. Main thread only.

// The identifier the lists' rows are reused under.
inline constexpr const char* kVTPickerRowIdentifier = "Identifier";
// Seconds of a loaded list's fade in, and of a row picture's.
inline constexpr double kVTPickerListRevealDuration = 0.4;
inline constexpr double kVTPickerRowPictureFadeDuration = 0.3;

// A reused row, or a new one: default style, disclosure indicator.
std::shared_ptr<ui::TableViewCell> VTPickerRowCell(ui::TableView& tableView);
// The cell of row `index` (section 0) while it is visible, else null.
std::shared_ptr<ui::TableViewCell> VTPickerVisibleRow(ui::TableView& tableView, int index);
// Shows a picture that has just arrived in a row: from opacity 0 to 1. A
// null image clears the row's picture.
void VTPickerFadeInRowPicture(ui::TableViewCell& cell, gfx::ImageRef image);
// Fades a list loaded behind the waiting overlay in.
void VTPickerRevealList(ui::TableView& tableView);
// "https://<picture host>/<id>/picture?<query>": the id, from the network,
// percent-encoded so that it stays one path segment.
std::string VTPickerPictureURL(std::string_view graphID, std::string_view query);
// A one-button alert, "OK", texts localised.
void VTPickerShowAlert(std::string_view title, std::string_view message);

// Starts a Graph request through `start`, its reply (or the error of a
// request that could not be made) handed to `arrived` of the screen while
// the screen lives (nothing once it has gone).
template <class Screen>
void VTPickerStartRequest(const std::function<std::shared_ptr<FCRequestConnection>(FCRequestHandler)>& start,
                          std::weak_ptr<Screen> screen,
                          void (Screen::*arrived)(const std::optional<FCGraphValue>&, const std::optional<fnd::Error>&))
{
    start([screen = std::move(screen), arrived](FCRequestConnection&, const std::optional<FCGraphValue>& result,
                                                const std::optional<fnd::Error>& error) {
        if (auto self = screen.lock())
            ((*self).*arrived)(result, error);
    });
}
