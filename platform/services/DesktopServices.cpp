#include "services/DesktopServices.h"

#include "services/DesktopClipboardStore.h"
#include "services/DesktopURLOpener.h"
#include "services/Pasteboard.h"

#include "foundation/Log.h"

namespace svc {

void installDesktopServices()
{
    if (auto clipboard = X11Clipboard::open())
        Pasteboard::generalPasteboard()->replaceStore(std::make_shared<DesktopClipboardStore>(std::move(*clipboard)));
    else
        fnd::log(clipboard.error().localizedDescription() + "; copies stay within this program");
    ui::Application::sharedApplication().setURLSchemeFallback(std::make_shared<DesktopURLOpener>());
}

}  // namespace svc
