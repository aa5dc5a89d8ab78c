#include "services/Pasteboard.h"

#include "services/PasteboardFileStore.h"

#include "foundation/DispatchQueue.h"
#include "foundation/FileManager.h"
#include "foundation/Log.h"
#include "foundation/Paths.h"
#include "foundation/Settings.h"
#include "foundation/URL.h"
#include "foundation/UUID.h"

#include <algorithm>
#include <map>

namespace svc {

namespace {

// This process's named pasteboards, persistent ones included once looked up.
std::mutex registryMutex;
std::map<std::string, std::shared_ptr<Pasteboard>, std::less<>> registry;

constexpr std::string_view kImageTypes[] = {kPasteboardTypePNG, kPasteboardTypeJPEG, kPasteboardTypeBMP};

// The file of a persistent pasteboard: the name percent-encoded, so "/" can
// never leave the folder, and a leading "." encoded too, so the name is
// never "." or ".." nor a hidden file.
std::string fileFor(std::string_view name)
{
    std::string encoded = fnd::percentEncode(name);
    if (!encoded.empty() && encoded.front() == '.')
        encoded.replace(0, 1, "%2E");
    return fnd::Paths::appendingPathComponent(Pasteboard::folder(), encoded);
}

bool tooLarge(const fnd::Data& data, std::string_view type)
{
    if (data.size() <= Pasteboard::kMaxDataSize)
        return false;
    fnd::log("pasteboard: the " + std::string(type) + " data is larger than 64 MiB; ignored");
    return true;
}

}  // namespace

Pasteboard::Pasteboard(std::string name, std::shared_ptr<PasteboardStore> store)
    : name_(std::move(name)), store_(std::move(store))
{
}

std::shared_ptr<Pasteboard> Pasteboard::generalPasteboard()
{
    static const std::shared_ptr<Pasteboard> general(
        new Pasteboard(std::string(kGeneralName), std::make_shared<MemoryPasteboardStore>()));
    return general;
}

std::string Pasteboard::folder()
{
    const std::string fallback = fnd::Paths::appendingPathComponent(fnd::Paths::libraryDirectory(), kDefaultFolderName);
    return fnd::Settings::shared().path(kFolderSetting, fallback);
}

std::shared_ptr<Pasteboard> Pasteboard::pasteboardWithName(std::string_view name, bool create)
{
    if (name.empty()) {
        fnd::log("pasteboard: a named pasteboard needs a name");
        return nullptr;
    }
    std::lock_guard lock(registryMutex);
    const std::string path = fileFor(name);
    if (auto it = registry.find(name); it != registry.end()) {
        // A persistent one whose file another program removed is gone.
        if (!it->second->isPersistent() || fnd::FileManager::fileExists(path))
            return it->second;
        registry.erase(it);
    }
    std::shared_ptr<PasteboardStore> store;
    if (fnd::FileManager::fileExists(path))
        store = std::make_shared<PasteboardFileStore>(path);
    else if (create)
        store = std::make_shared<MemoryPasteboardStore>();
    else
        return nullptr;
    std::shared_ptr<Pasteboard> pasteboard(new Pasteboard(std::string(name), std::move(store)));
    registry.emplace(std::string(name), pasteboard);
    return pasteboard;
}

std::shared_ptr<Pasteboard> Pasteboard::pasteboardWithUniqueName()
{
    return pasteboardWithName(fnd::newUUIDString(), true);
}

void Pasteboard::removePasteboardWithName(std::string_view name)
{
    {
        std::lock_guard lock(registryMutex);
        if (auto it = registry.find(name); it != registry.end())
            registry.erase(it);
    }
    const std::string path = fileFor(name);
    if (!name.empty() && fnd::FileManager::fileExists(path))
        if (auto removed = fnd::FileManager::removeItem(path); !removed)
            fnd::log("pasteboard: " + removed.error().localizedDescription());
}

std::shared_ptr<PasteboardStore> Pasteboard::store() const
{
    std::lock_guard lock(mutex_);
    return store_;
}

void Pasteboard::replaceStore(std::shared_ptr<PasteboardStore> store)
{
    std::lock_guard lock(mutex_);
    store_ = std::move(store);
}

bool Pasteboard::isPersistent() const { return dynamic_cast<PasteboardFileStore*>(store().get()) != nullptr; }

void Pasteboard::setPersistent(bool persistent)
{
    if (name_ == kGeneralName || persistent == isPersistent())
        return;
    auto current = store();
    const std::vector<PasteboardItem> items = current->items();
    const int64_t changeCount = current->changeCount();
    if (persistent) {
        auto file = std::make_shared<PasteboardFileStore>(fileFor(name_));
        if (auto made = fnd::FileManager::createDirectory(folder()); !made)
            fnd::log("pasteboard: " + made.error().localizedDescription());
        file->write(items, changeCount);
        replaceStore(std::move(file));
    } else {
        const std::string path = static_cast<PasteboardFileStore&>(*current).path();
        replaceStore(std::make_shared<MemoryPasteboardStore>(items, changeCount));
        if (auto removed = fnd::FileManager::removeItem(path); !removed)
            fnd::log("pasteboard: " + removed.error().localizedDescription());
    }
}

std::vector<PasteboardItem> Pasteboard::items() const { return store()->items(); }

void Pasteboard::setItems(std::vector<PasteboardItem> items)
{
    for (const PasteboardItem& item : items)
        for (const auto& [type, data] : item)
            if (tooLarge(data, type))
                return;
    store()->setItems(std::move(items));
}

int64_t Pasteboard::changeCount() const { return store()->changeCount(); }

std::optional<fnd::Data> Pasteboard::dataForPasteboardType(std::string_view type) const
{
    auto data = store()->dataForType(type);
    if (data && tooLarge(*data, type))
        return std::nullopt;
    return data;
}

void Pasteboard::setData(fnd::Data data, std::string_view type)
{
    PasteboardItem item;
    item.emplace(std::string(type), std::move(data));
    setItems({std::move(item)});
}

std::vector<std::string> Pasteboard::pasteboardTypes() const { return store()->types(); }

template <class T>
void Pasteboard::answerOnMainLoop(std::function<T()> lookUp, std::function<void(const T&)> answer) const
{
    if (!store()->asksAnotherProgram()) {
        answer(lookUp());
        return;
    }
    fnd::DispatchQueue::global()->async([lookUp = std::move(lookUp), answer = std::move(answer)] {
        fnd::DispatchQueue::main()->async([answer, result = lookUp()] { answer(result); });
    });
}

void Pasteboard::askForPasteboardTypes(TypesAnswer answer)
{
    auto self = shared_from_this();
    answerOnMainLoop<std::vector<std::string>>([self] { return self->pasteboardTypes(); }, std::move(answer));
}

void Pasteboard::askForImage(ImageAnswer answer)
{
    auto self = shared_from_this();
    answerOnMainLoop<gfx::ImageRef>([self] { return self->image(); }, std::move(answer));
}

void Pasteboard::askForString(StringAnswer answer)
{
    auto self = shared_from_this();
    answerOnMainLoop<std::optional<std::string>>([self] { return self->string(); }, std::move(answer));
}

bool Pasteboard::isImageType(std::string_view type)
{
    return std::find(std::begin(kImageTypes), std::end(kImageTypes), type) != std::end(kImageTypes);
}

gfx::ImageRef Pasteboard::image() const
{
    auto picture = store()->firstDataOfTypes(kImageTypes);
    if (!picture || tooLarge(picture->data, picture->type))
        return nullptr;
    auto image = gfx::Image::decode(picture->data);
    if (image)
        return *image;
    fnd::log("pasteboard: the " + picture->type + " data is not a picture (" + image.error().localizedDescription() +
             ")");
    return nullptr;
}

void Pasteboard::setImage(const gfx::Image& image)
{
    auto png = image.pngRepresentation();
    if (!png) {
        fnd::log("pasteboard: the picture could not be encoded: " + png.error().localizedDescription());
        return;
    }
    setData(std::move(*png), kPasteboardTypePNG);
}

std::optional<std::string> Pasteboard::string() const
{
    auto data = dataForPasteboardType(kPasteboardTypeText);
    if (!data)
        return std::nullopt;
    return std::string(data->begin(), data->end());
}

void Pasteboard::setString(std::string_view text) { setData(fnd::Data(text.begin(), text.end()), kPasteboardTypeText); }

}  // namespace svc
