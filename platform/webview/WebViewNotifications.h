#pragma once

#include <string_view>

namespace ui {

// Posted (object: the web view) when a page's video enters and leaves full
// screen, under the names the platform's movie player uses for it.
inline constexpr std::string_view kMoviePlayerDidEnterFullscreenNotification =
    "UIMoviePlayerControllerDidEnterFullscreenNotification";
inline constexpr std::string_view kMoviePlayerDidExitFullscreenNotification =
    "UIMoviePlayerControllerDidExitFullscreenNotification";

}  // namespace ui
