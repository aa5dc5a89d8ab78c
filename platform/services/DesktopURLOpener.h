#pragma once

#include "uikit/Application.h"

namespace svc {

// Opens URLs with the desktop's handlers. A scheme counts as installed when
// `xdg-mime query default x-scheme-handler/<scheme>` names a handler (asked
// with a limit of 1 s, or of the setting `xdg_query_timeout` in seconds: the
// query is a long shell script, slow on a loaded machine); opening starts `xdg-open <url>` and does not wait for
// it. Without an X display, xdg-open would ignore the handlers and fall back
// to text browsers, so then nothing can be opened and nothing is started.
class DesktopURLOpener final : public ui::URLSchemeFallback {
public:
    static constexpr double kQueryTimeoutSeconds = 1.0;
    static constexpr std::string_view kQueryTimeoutSetting = "xdg_query_timeout";

    bool canOpenURL(const std::string& scheme, const std::string& url) override;
    bool openURL(const std::string& scheme, const std::string& url) override;
};

}  // namespace svc
