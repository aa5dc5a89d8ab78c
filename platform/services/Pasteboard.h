#pragma once

#include "services/PasteboardStore.h"

#include "graphics/Image.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace svc {

// Type identifiers of the representations the editor puts on pasteboards.
inline constexpr std::string_view kPasteboardTypeText = "public.utf8-plain-text";
inline constexpr std::string_view kPasteboardTypePNG = "public.png";
inline constexpr std::string_view kPasteboardTypeJPEG = "public.jpeg";
inline constexpr std::string_view kPasteboardTypeBMP = "com.microsoft.bmp";

// A clipboard: the general one, or a named one that programs sharing the
// pasteboard folder use to hand data to each other.
//
// The general pasteboard keeps its items in memory (headless front end,
// tests) until installDesktopServices() moves it onto the desktop clipboard.
// A named pasteboard is in memory for this process until it is made
// persistent; then it is a file in the folder of the setting
// `pasteboard_folder` (default Library/Pasteboards), named by the
// percent-encoded name, read at each access and written at each change.
//
// Clipboard contents are outside input: more than kMaxDataSize bytes, or an
// image that does not decode, reads as nothing (logged).
class Pasteboard : public std::enable_shared_from_this<Pasteboard> {
public:
    static constexpr std::string_view kFolderSetting = "pasteboard_folder";
    static constexpr std::string_view kDefaultFolderName = "Pasteboards";
    static constexpr std::string_view kGeneralName = "general";
    static constexpr size_t kMaxDataSize = size_t(64) << 20;

    static std::shared_ptr<Pasteboard> generalPasteboard();
    // The named pasteboard: this process's, or a persistent one another
    // program made; when there is none, a new one if `create`, else null
    // (and nothing is made).
    static std::shared_ptr<Pasteboard> pasteboardWithName(std::string_view name, bool create);
    static std::shared_ptr<Pasteboard> pasteboardWithUniqueName();
    // Forgets the pasteboard and deletes its file.
    static void removePasteboardWithName(std::string_view name);
    // The folder of persistent pasteboards.
    static std::string folder();

    const std::string& name() const { return name_; }
    bool isPersistent() const;
    // Moves the items into the shared file, or back into this process.
    void setPersistent(bool persistent);

    std::vector<PasteboardItem> items() const;
    void setItems(std::vector<PasteboardItem> items);
    int64_t changeCount() const;
    std::optional<fnd::Data> dataForPasteboardType(std::string_view type) const;
    // Replaces the items with one holding `data` as `type`.
    void setData(fnd::Data data, std::string_view type);

    // The first item's type identifiers, without reading their bytes.
    std::vector<std::string> pasteboardTypes() const;
    using TypesAnswer = std::function<void(const std::vector<std::string>& types)>;
    // The same, answered on the main loop, so that a screen never waits for
    // the desktop clipboard's owner: at once from a store of this process,
    // else on a later turn, from a background thread. Main thread only.
    void askForPasteboardTypes(TypesAnswer answer);
    // Whether `type` is one of the picture types image() reads.
    static bool isImageType(std::string_view type);

    // The first item's picture (PNG, then JPEG, then BMP), or null.
    gfx::ImageRef image() const;
    using ImageAnswer = std::function<void(const gfx::ImageRef& image)>;
    // The same, read and decoded as askForPasteboardTypes answers.
    void askForImage(ImageAnswer answer);
    // Puts the picture on as PNG; a picture that cannot be encoded leaves
    // the pasteboard as it was (logged).
    void setImage(const gfx::Image& image);
    std::optional<std::string> string() const;
    using StringAnswer = std::function<void(const std::optional<std::string>& text)>;
    // The same, answered as askForPasteboardTypes answers.
    void askForString(StringAnswer answer);
    void setString(std::string_view text);

    // For the desktop services: the general pasteboard's new store.
    void replaceStore(std::shared_ptr<PasteboardStore> store);

private:
    Pasteboard(std::string name, std::shared_ptr<PasteboardStore> store);
    std::shared_ptr<PasteboardStore> store() const;
    // Runs `lookUp` and hands its result to `answer` on the main loop, off
    // the main thread when the store asks another program.
    template <class T>
    void answerOnMainLoop(std::function<T()> lookUp, std::function<void(const T&)> answer) const;

    const std::string name_;
    mutable std::mutex mutex_;
    std::shared_ptr<PasteboardStore> store_;
};

}  // namespace svc
