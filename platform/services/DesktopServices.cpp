#include "services/DesktopServices.h"

#include "services/DesktopClipboardStore.h"
#include "services/DesktopURLOpener.h"
#include "services/Pasteboard.h"

#include "uikit/TextClipboard.h"

#include "foundation/Log.h"

namespace svc {

namespace {

// The store installDesktopServices() put under the general pasteboard, for
// the hand-over at exit; the pasteboard owns it.
std::weak_ptr<DesktopClipboardStore>& installedClipboardStore()
{
    static std::weak_ptr<DesktopClipboardStore> store;
    return store;
}

// The text inputs' cut, copy and paste on the general pasteboard.
class GeneralPasteboardText final : public ui::TextClipboard {
public:
    void setText(const std::string& text) override { Pasteboard::generalPasteboard()->setString(text); }
    void askForText(TextAnswer answer) override { Pasteboard::generalPasteboard()->askForString(std::move(answer)); }
};

}  // namespace

void installDesktopServices()
{
    if (auto clipboard = X11Clipboard::open()) {
        auto store = std::make_shared<DesktopClipboardStore>(std::move(*clipboard));
        installedClipboardStore() = store;
        Pasteboard::generalPasteboard()->replaceStore(std::move(store));
    } else
        fnd::log(clipboard.error().localizedDescription() + "; copies stay within this program");
    ui::TextClipboard::setShared(std::make_shared<GeneralPasteboardText>());
    ui::Application::sharedApplication().setURLSchemeFallback(std::make_shared<DesktopURLOpener>());
}

fnd::Result<void> handOverDesktopClipboard(double timeoutSeconds)
{
    const std::shared_ptr<DesktopClipboardStore> store = installedClipboardStore().lock();
    if (!store)
        return {};
    fnd::Result<void> handed = store->handOverToClipboardManager(timeoutSeconds);
    if (!handed && handed.error().code == X11Clipboard::NoClipboardManager)
        fnd::log("clipboard: no clipboard manager runs on this display; what was copied goes with the editor");
    else if (!handed)
        fnd::log(handed.error().localizedDescription() + "; what was copied goes with the editor");
    return handed;
}

}  // namespace svc
