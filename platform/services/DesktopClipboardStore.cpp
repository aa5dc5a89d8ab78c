#include "services/DesktopClipboardStore.h"

#include "services/Pasteboard.h"

#include "foundation/Log.h"

#include <algorithm>

namespace svc {

namespace {

// Each pasteboard type under the X targets it is offered and read as, the
// one read first first.
struct Representation {
    std::string_view pasteboardType;
    std::string_view target;
};
constexpr Representation kRepresentations[] = {
    {kPasteboardTypePNG, "image/png"},
    {kPasteboardTypeJPEG, "image/jpeg"},
    {kPasteboardTypeBMP, "image/bmp"},
    {kPasteboardTypeText, "UTF8_STRING"},
    {kPasteboardTypeText, "text/plain;charset=utf-8"},
};

bool contains(const std::vector<std::string>& names, std::string_view name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

// A refusal is the clipboard's ordinary "no"; anything else is worth a line.
void logUnlessRefused(const fnd::Error& error)
{
    if (error.code != X11Clipboard::Refused)
        fnd::log(error.localizedDescription());
}

}  // namespace

DesktopClipboardStore::DesktopClipboardStore(std::unique_ptr<X11Clipboard> clipboard) : clipboard_(std::move(clipboard))
{
}

std::vector<std::string> DesktopClipboardStore::offeredTargets()
{
    auto targets = clipboard_->targets(kReadTimeoutSeconds);
    if (targets)
        return std::move(*targets);
    logUnlessRefused(targets.error());
    return {};
}

std::optional<PasteboardStore::TypedData>
DesktopClipboardStore::firstDataOfTypes(std::span<const std::string_view> types)
{
    const std::vector<std::string> offered = offeredTargets();
    for (std::string_view type : types) {
        for (const Representation& r : kRepresentations) {
            if (r.pasteboardType != type || !contains(offered, r.target))
                continue;
            auto bytes = clipboard_->read(r.target, kReadTimeoutSeconds, Pasteboard::kMaxDataSize);
            if (!bytes) {
                logUnlessRefused(bytes.error());
                return std::nullopt;
            }
            if (bytes->empty())
                return std::nullopt;
            return TypedData{std::string(type), std::move(*bytes)};
        }
    }
    return std::nullopt;
}

std::optional<fnd::Data> DesktopClipboardStore::dataForType(std::string_view type)
{
    auto found = firstDataOfTypes(std::span(&type, 1));
    return found ? std::optional(std::move(found->data)) : std::nullopt;
}

std::vector<std::string> DesktopClipboardStore::types()
{
    const std::vector<std::string> offered = offeredTargets();
    std::vector<std::string> found;
    for (const Representation& r : kRepresentations)
        if (contains(offered, r.target) && !contains(found, r.pasteboardType))
            found.emplace_back(r.pasteboardType);
    return found;
}

std::vector<PasteboardItem> DesktopClipboardStore::items()
{
    PasteboardItem item;
    for (std::string_view type : {kPasteboardTypeText, kPasteboardTypePNG})
        if (auto data = dataForType(type))
            item.emplace(std::string(type), std::move(*data));
    if (item.empty())
        return {};
    return {std::move(item)};
}

void DesktopClipboardStore::setItems(std::vector<PasteboardItem> items)
{
    ++changeCount_;
    // The clipboard has one owner, offering the first item's representations.
    X11Clipboard::Targets targets;
    if (!items.empty())
        for (const auto& [type, bytes] : items.front())
            for (const Representation& r : kRepresentations)
                if (r.pasteboardType == type)
                    targets.emplace(std::string(r.target), bytes);
    if (!items.empty() && targets.empty()) {
        fnd::log("clipboard: the desktop clipboard takes text and pictures only; nothing was copied");
        return;
    }
    if (auto offered = clipboard_->offer(std::move(targets)); !offered)
        fnd::log(offered.error().localizedDescription());
}

}  // namespace svc
