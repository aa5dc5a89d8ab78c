#include "services/DesktopURLOpener.h"

#include "services/ChildProgram.h"

#include "foundation/Log.h"
#include "foundation/Settings.h"

#include <cstdlib>

namespace svc {

namespace {

constexpr size_t kMaxHandlerNameLength = 4096;

bool hasDisplay()
{
    const char* display = std::getenv("DISPLAY");
    return display && *display;
}

}  // namespace

bool DesktopURLOpener::canOpenURL(const std::string& scheme, const std::string& /*url*/)
{
    if (!hasDisplay())
        return false;
    auto handler = ChildProgram::run({"xdg-mime", "query", "default", "x-scheme-handler/" + scheme},
                                     fnd::Settings::shared().real(kQueryTimeoutSetting, kQueryTimeoutSeconds),
                                     kMaxHandlerNameLength);
    if (!handler) {
        fnd::log("links: no answer for \"" + scheme + "\": " + handler.error().localizedDescription());
        return false;
    }
    // The answer is the handler's desktop file name and a newline, or nothing.
    for (uint8_t c : *handler)
        if (c != '\n' && c != ' ' && c != '\t')
            return true;
    return false;
}

bool DesktopURLOpener::openURL(const std::string& scheme, const std::string& url)
{
    if (!canOpenURL(scheme, url))
        return false;
    auto opener = ChildProgram::start({"xdg-open", url});
    if (!opener) {
        fnd::log("links: " + opener.error().localizedDescription());
        return false;
    }
    return true;
}

}  // namespace svc
