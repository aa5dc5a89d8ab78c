#pragma once

#include "services/PasteboardStore.h"

#include <atomic>

namespace svc {

// The general pasteboard on the desktop clipboard (the X CLIPBOARD selection;
// under a Wayland desktop, Xwayland's). Text goes through SDL's clipboard
// calls, which the window front end's event loop serves; pictures through
// xclip, as the "image/png" target (read also as "image/jpeg" or
// "image/bmp"). Each read asks the clipboard again, so nothing stale is
// shown, and gives up after kReadTimeoutSeconds: an owner that stops
// answering would otherwise hang the reader. The limit covers two xclip
// runs, which take far more than their usual few milliseconds on a busy
// machine: half a second gave up on owners that were answering.
class DesktopClipboardStore final : public PasteboardStore {
public:
    static constexpr double kReadTimeoutSeconds = 2;

    std::vector<PasteboardItem> items() override;
    void setItems(std::vector<PasteboardItem> items) override;
    int64_t changeCount() override { return changeCount_; }
    std::optional<fnd::Data> dataForType(std::string_view type) override;
    // Asks for the clipboard's targets, then reads the first picture type
    // offered: both within one kReadTimeoutSeconds.
    std::optional<TypedData> firstDataOfTypes(std::span<const std::string_view> types) override;

private:
    std::optional<fnd::Data> readTarget(std::string_view target, double timeoutSeconds);
    std::optional<std::string> readText();
    void servePicture(const fnd::Data& bytes, std::string_view mimeType);
    void writeText(const std::string& text);

    // Counts this program's changes; another program's copy is not seen.
    std::atomic<int64_t> changeCount_{0};
};

}  // namespace svc
