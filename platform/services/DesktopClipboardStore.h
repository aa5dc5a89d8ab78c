#pragma once

#include "services/PasteboardStore.h"
#include "services/X11Clipboard.h"

#include <atomic>
#include <memory>

namespace svc {

// The general pasteboard on the desktop clipboard (the X CLIPBOARD
// selection; under a Wayland desktop, Xwayland's). Text is offered as
// "UTF8_STRING" and "text/plain;charset=utf-8", pictures as their MIME type
// ("image/png"; read also as "image/jpeg" or "image/bmp"). Each read asks the
// clipboard again, so nothing stale is shown; asking which targets the
// clipboard offers gives up after kReadTimeoutSeconds, and so does a read
// whose owner sends nothing for that long: an owner that stops answering
// would otherwise hang the reader.
class DesktopClipboardStore final : public PasteboardStore {
public:
    static constexpr double kReadTimeoutSeconds = 2;

    explicit DesktopClipboardStore(std::unique_ptr<X11Clipboard> clipboard);

    std::vector<PasteboardItem> items() override;
    void setItems(std::vector<PasteboardItem> items) override;
    int64_t changeCount() override { return changeCount_; }
    std::optional<fnd::Data> dataForType(std::string_view type) override;
    // Asks for the clipboard's targets, then reads the first of `types` offered.
    std::optional<TypedData> firstDataOfTypes(std::span<const std::string_view> types) override;
    std::vector<std::string> types() override;
    bool asksAnotherProgram() const override { return true; }

    // What this program copied, handed to the desktop's clipboard manager
    // (see X11Clipboard::handOverToClipboardManager).
    fnd::Result<void> handOverToClipboardManager(double timeoutSeconds)
    {
        return clipboard_->handOverToClipboardManager(timeoutSeconds);
    }

private:
    // The targets offered; none when the clipboard is empty or its owner
    // does not answer (logged).
    std::vector<std::string> offeredTargets();

    std::unique_ptr<X11Clipboard> clipboard_;
    // Counts this program's changes; another program's copy is not seen.
    std::atomic<int64_t> changeCount_{0};
};

}  // namespace svc
