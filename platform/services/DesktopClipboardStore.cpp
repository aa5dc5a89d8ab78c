#include "services/DesktopClipboardStore.h"

#include "services/ChildProgram.h"
#include "services/Pasteboard.h"

#include "foundation/Log.h"
#include "foundation/RunLoop.h"

#include <SDL.h>

#include <chrono>

namespace svc {

namespace {

struct PictureType {
    std::string_view pasteboardType;
    std::string_view mimeType;
};
constexpr PictureType kPictureTypes[] = {
    {kPasteboardTypePNG, "image/png"},
    {kPasteboardTypeJPEG, "image/jpeg"},
    {kPasteboardTypeBMP, "image/bmp"},
};

const PictureType* pictureType(std::string_view pasteboardType)
{
    for (const PictureType& t : kPictureTypes)
        if (t.pasteboardType == pasteboardType)
            return &t;
    return nullptr;
}

// Whether `text` has a line that is exactly `line`.
bool hasLine(std::string_view text, std::string_view line)
{
    while (!text.empty()) {
        const size_t end = text.find('\n');
        if (text.substr(0, end) == line)
            return true;
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    }
    return false;
}

// SDL's clipboard belongs to the thread that pumps its events.
template <class F>
void onMainThread(F&& work)
{
    fnd::RunLoop::main().performAndWait(std::forward<F>(work));
}

}  // namespace

std::optional<fnd::Data> DesktopClipboardStore::readTarget(std::string_view target, double timeoutSeconds)
{
    auto bytes = ChildProgram::run({"xclip", "-selection", "clipboard", "-t", std::string(target), "-o"},
                                   timeoutSeconds, Pasteboard::kMaxDataSize);
    if (bytes && !bytes->empty())
        return std::move(*bytes);
    if (!bytes && bytes.error().code != ChildProgram::Failed)
        // Failed only means the clipboard has no such target; the rest is worth a line.
        fnd::log("clipboard: " + bytes.error().localizedDescription());
    return std::nullopt;
}

std::optional<PasteboardStore::TypedData>
DesktopClipboardStore::firstDataOfTypes(std::span<const std::string_view> types)
{
    const auto start = std::chrono::steady_clock::now();
    std::optional<fnd::Data> targets;
    for (std::string_view type : types) {
        const PictureType* picture = pictureType(type);
        if (!picture) {
            if (auto data = dataForType(type))
                return TypedData{std::string(type), std::move(*data)};
            continue;
        }
        if (!targets) {
            targets = readTarget("TARGETS", kReadTimeoutSeconds);
            if (!targets)
                return std::nullopt;
        }
        const std::string offered(targets->begin(), targets->end());
        if (!hasLine(offered, picture->mimeType))
            continue;
        const double left =
            kReadTimeoutSeconds - std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (left <= 0)
            return std::nullopt;
        if (auto data = readTarget(picture->mimeType, left))
            return TypedData{std::string(type), std::move(*data)};
        return std::nullopt;
    }
    return std::nullopt;
}

std::optional<std::string> DesktopClipboardStore::readText()
{
    std::optional<std::string> text;
    onMainThread([&] {
        if (!SDL_HasClipboardText())
            return;
        char* raw = SDL_GetClipboardText();
        if (raw)
            text = raw;
        SDL_free(raw);
    });
    return text;
}

void DesktopClipboardStore::servePicture(const fnd::Data& bytes, std::string_view mimeType)
{
    // -quiet keeps xclip in the foreground, so the process we reap is the one
    // that serves; it ends when another program takes the clipboard.
    auto server =
        ChildProgram::start({"xclip", "-quiet", "-selection", "clipboard", "-t", std::string(mimeType), "-i"}, bytes);
    if (!server)
        fnd::log("clipboard: the picture could not be offered: " + server.error().localizedDescription());
}

void DesktopClipboardStore::writeText(const std::string& text)
{
    onMainThread([&] {
        if (SDL_SetClipboardText(text.c_str()) != 0)
            fnd::log(std::string("clipboard: the text could not be set: ") + SDL_GetError());
    });
}

std::optional<fnd::Data> DesktopClipboardStore::dataForType(std::string_view type)
{
    if (pictureType(type)) {
        auto found = firstDataOfTypes(std::span(&type, 1));
        return found ? std::optional(std::move(found->data)) : std::nullopt;
    }
    if (type == kPasteboardTypeText) {
        auto text = readText();
        if (text)
            return fnd::Data(text->begin(), text->end());
    }
    return std::nullopt;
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
    if (items.empty()) {
        writeText("");
        return;
    }
    // The clipboard has one owner: a picture, else the text, of the first item.
    const PasteboardItem& first = items.front();
    for (const PictureType& t : kPictureTypes) {
        if (auto it = first.find(t.pasteboardType); it != first.end()) {
            servePicture(it->second, t.mimeType);
            return;
        }
    }
    if (auto it = first.find(kPasteboardTypeText); it != first.end())
        writeText(std::string(it->second.begin(), it->second.end()));
    else
        fnd::log("clipboard: the desktop clipboard takes text and pictures only; nothing was copied");
}

}  // namespace svc
