#include "services/DesktopServices.h"

#include "services/DesktopClipboardStore.h"
#include "services/DesktopURLOpener.h"
#include "services/Pasteboard.h"

namespace svc {

void installDesktopServices()
{
    Pasteboard::generalPasteboard()->replaceStore(std::make_shared<DesktopClipboardStore>());
    ui::Application::sharedApplication().setURLSchemeFallback(std::make_shared<DesktopURLOpener>());
}

}  // namespace svc
