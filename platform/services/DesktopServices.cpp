#include "services/DesktopServices.h"

#include "services/DesktopClipboardStore.h"
#include "services/DesktopURLOpener.h"
#include "services/Pasteboard.h"

#include "uikit/TextClipboard.h"

#include "foundation/Log.h"

namespace svc {

namespace {

// The text inputs' cut, copy and paste on the general pasteboard.
class GeneralPasteboardText final : public ui::TextClipboard {
public:
    void setText(const std::string& text) override { Pasteboard::generalPasteboard()->setString(text); }
    void askForText(TextAnswer answer) override { Pasteboard::generalPasteboard()->askForString(std::move(answer)); }
};

}  // namespace

void installDesktopServices()
{
    if (auto clipboard = X11Clipboard::open())
        Pasteboard::generalPasteboard()->replaceStore(std::make_shared<DesktopClipboardStore>(std::move(*clipboard)));
    else
        fnd::log(clipboard.error().localizedDescription() + "; copies stay within this program");
    ui::TextClipboard::setShared(std::make_shared<GeneralPasteboardText>());
    ui::Application::sharedApplication().setURLSchemeFallback(std::make_shared<DesktopURLOpener>());
}

}  // namespace svc
