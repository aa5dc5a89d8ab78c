#include "postcard/session/PCAvatarManager.h"

#include "foundation/Date.h"
#include "foundation/FileManager.h"
#include "foundation/Log.h"
#include "foundation/Paths.h"
#include "foundation/PropertyList.h"
#include "foundation/UserDefaults.h"
#include "postcard/session/PCSessionManager.h"
#include "postcard/views/PCImageUtilities.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <random>

namespace {

constexpr const char* kAvatarsKey = "avatars";
constexpr const char* kSelectedIdentifierKey = "selectedIdentifier";
constexpr std::string_view kLetters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr size_t kLetterCount = 8;
constexpr std::string_view kFileExtension = ".plist";

std::string filePathFor(const std::string& identifier)
{
    return PCAvatarManager::avatarsDirectory() + "/" + identifier + std::string(kFileExtension);
}

bool allOf(std::string_view text, int (*test)(int))
{
    return !text.empty() &&
        std::all_of(text.begin(), text.end(), [&](char c) { return test(static_cast<unsigned char>(c)) != 0; });
}

}  // namespace

std::shared_ptr<PCAvatarManager> PCAvatarManager::init()
{
    auto manager = std::make_shared<PCAvatarManager>();
    becomeShared(manager);
    manager->load();
    return manager;
}

PCAvatarManager::~PCAvatarManager()
{
    for (Avatar& avatar : avatars_)
        if (avatar.model)
            avatar.model->cancel();
}

std::string PCAvatarManager::avatarsDirectory() { return fnd::Paths::documentsDirectory() + "/" + kFolderName; }

const std::shared_ptr<fnd::DispatchQueue>& PCAvatarManager::fileQueue()
{
    static const auto queue = fnd::DispatchQueue::createSerial("postcard.avatars.files");
    return queue;
}

bool PCAvatarManager::isGeneratedIdentifier(std::string_view identifier)
{
    // Seconds with six decimals, then the letters: "1765700000.123456abcdEFGH".
    const size_t point = identifier.find('.');
    if (point == std::string_view::npos || identifier.size() != point + 1 + 6 + kLetterCount)
        return false;
    const std::string_view decimals = identifier.substr(point + 1, 6);
    const std::string_view letters = identifier.substr(point + 7);
    return allOf(identifier.substr(0, point), isdigit) && allOf(decimals, isdigit) &&
        std::all_of(letters.begin(), letters.end(), [](char c) { return kLetters.find(c) != std::string_view::npos; });
}

bool PCAvatarManager::isStoredAvatar(const fnd::Value& avatar)
{
    return avatar.isDictionary() && avatar[kIdentifierKey].isString() &&
        isGeneratedIdentifier(avatar[kIdentifierKey].string()) && avatar[kDataKey].isData();
}

void PCAvatarManager::load()
{
    std::weak_ptr<PCAvatarManager> weak = weak_from_this();
    fileQueue()->async([weak] {
        std::vector<fnd::Value> stored;
        const std::string folder = avatarsDirectory();
        // No folder yet is an empty list.
        auto names = fnd::FileManager::contentsOfDirectory(folder);
        for (const std::string& name : names ? *names : std::vector<std::string>()) {
            if (name.size() <= kFileExtension.size() || !name.ends_with(kFileExtension))
                continue;
            auto avatar = fnd::PropertyList::propertyListWithContentsOfFile(folder + "/" + name);
            if (avatar && isStoredAvatar(*avatar))
                stored.push_back(std::move(*avatar));
            else
                fnd::log("Postcard profile photos: ignoring " + name + ", which is no stored photo");
        }
        fnd::DispatchQueue::main()->async([weak, stored = std::move(stored)]() mutable {
            if (auto self = weak.lock())
                self->takeLoadedAvatars(std::move(stored));
        });
    });
}

void PCAvatarManager::takeLoadedAvatars(std::vector<fnd::Value> stored)
{
    std::vector<Avatar> loaded;
    for (const fnd::Value& avatar : stored) {
        const std::string& identifier = avatar[kIdentifierKey].string();
        // A copy of a file under another name holds an identifier already listed.
        if (std::any_of(loaded.begin(), loaded.end(), [&](const Avatar& a) { return a.identifier == identifier; }))
            continue;
        std::optional<std::string> reference;
        if (avatar[kReferenceKey].isString())
            reference = avatar[kReferenceKey].string();
        loaded.push_back({identifier, avatar[kDataKey].data(), std::move(reference), nullptr});
    }
    // Photos added before the load finished stay, after the stored ones.
    for (Avatar& added : avatars_)
        loaded.push_back(std::move(added));
    avatars_ = std::move(loaded);
    loaded_ = true;
    didChangeValueForKey(kAvatarsKey);
    if (!selectedIdentifier_) {
        const fnd::Value lastUsed = fnd::UserDefaults::standard().objectForKey(kLastUsedDefaultsKey);
        if (lastUsed.isString() && indexOfAvatarForIdentifier(lastUsed.string()))
            selectedIdentifier_ = lastUsed.string();
    }
    didChangeValueForKey(kSelectedIdentifierKey);
}

std::optional<fnd::Data> PCAvatarManager::avatarAtIndex(size_t index) const
{
    return index < avatars_.size() ? std::optional(avatars_[index].data) : std::nullopt;
}

std::optional<std::string> PCAvatarManager::avatarIdentifierAtIndex(size_t index) const
{
    return index < avatars_.size() ? std::optional(avatars_[index].identifier) : std::nullopt;
}

std::optional<size_t> PCAvatarManager::indexOfAvatarForIdentifier(const std::optional<std::string>& identifier) const
{
    if (!identifier)
        return std::nullopt;
    auto found = std::find_if(avatars_.begin(), avatars_.end(),
                              [&](const Avatar& avatar) { return avatar.identifier == *identifier; });
    if (found == avatars_.end())
        return std::nullopt;
    return static_cast<size_t>(found - avatars_.begin());
}

void PCAvatarManager::selectAvatarAtIndex(size_t index)
{
    if (index >= avatars_.size())
        return;
    selectedIdentifier_ = avatars_[index].identifier;
    fnd::UserDefaults& defaults = fnd::UserDefaults::standard();
    defaults.setObject(*selectedIdentifier_, kLastUsedDefaultsKey);
    defaults.synchronize();
    didChangeValueForKey(kSelectedIdentifierKey);
}

void PCAvatarManager::clearAvatarSelection()
{
    selectedIdentifier_.reset();
    fnd::UserDefaults& defaults = fnd::UserDefaults::standard();
    defaults.removeObjectForKey(kLastUsedDefaultsKey);
    defaults.synchronize();
    didChangeValueForKey(kSelectedIdentifierKey);
}

void PCAvatarManager::addLocalAvatar(gfx::ImageRef image, std::function<void(std::optional<std::string>)> completion)
{
    std::weak_ptr<PCAvatarManager> weak = weak_from_this();
    fnd::DispatchQueue::global()->async([weak, image, completion = std::move(completion)]() mutable {
        std::optional<fnd::Data> jpeg;
        if (auto square = PCImageUtilities::resizeImage(image, PCImageUtilities::ContentModeAspectFill, {200, 200})) {
            auto encoded = square->jpegRepresentation(1.0f);
            if (encoded)
                jpeg = std::move(*encoded);
            else
                fnd::log("Postcard profile photo: JPEG encoding failed: " + encoded.error().localizedDescription());
        }
        fnd::DispatchQueue::main()->async([weak, jpeg = std::move(jpeg), completion = std::move(completion)]() mutable {
            auto self = weak.lock();
            std::optional<std::string> identifier;
            if (self && jpeg) {
                identifier = self->_addLocalAvatar(std::move(*jpeg));
                self->selectAvatarAtIndex(*self->indexOfAvatarForIdentifier(identifier));
            }
            if (completion)
                completion(identifier);
        });
    });
}

std::string PCAvatarManager::newIdentifier() const
{
    std::random_device random;
    std::string identifier;
    do {
        char seconds[64];
        std::snprintf(seconds, sizeof seconds, "%f", std::fabs(fnd::Date::now().timeIntervalSince1970()));
        identifier = seconds;
        for (size_t i = 0; i < kLetterCount; ++i)
            identifier += kLetters[random() % kLetters.size()];
    } while (indexOfAvatarForIdentifier(identifier));
    return identifier;
}

std::string PCAvatarManager::_addLocalAvatar(fnd::Data jpeg)
{
    auto same =
        std::find_if(avatars_.begin(), avatars_.end(), [&](const Avatar& avatar) { return avatar.data == jpeg; });
    if (same != avatars_.end())
        return same->identifier;
    avatars_.push_back({newIdentifier(), std::move(jpeg), std::nullopt, nullptr});
    const size_t index = avatars_.size() - 1;
    _saveAvatarToDiskAtIndex(index);
    _retrieveAvatarReferenceAtIndex(index);
    return avatars_[index].identifier;
}

void PCAvatarManager::deleteAvatarAtIndex(size_t index)
{
    if (index >= avatars_.size())
        return;
    const std::string identifier = avatars_[index].identifier;
    // Its upload, if running, is dropped with it: no result comes back.
    avatars_.erase(avatars_.begin() + static_cast<std::ptrdiff_t>(index));
    if (selectedIdentifier_ && !indexOfAvatarForIdentifier(selectedIdentifier_))
        clearAvatarSelection();
    fileQueue()->async([path = filePathFor(identifier)] {
        if (auto removed = fnd::FileManager::removeItem(path); !removed)
            fnd::log("Postcard profile photos: could not delete " + path + ": " +
                     removed.error().localizedDescription());
    });
}

fnd::Value PCAvatarManager::storedForm(const Avatar& avatar)
{
    fnd::Value stored = fnd::Value::dictionary({{kIdentifierKey, avatar.identifier}, {kDataKey, avatar.data}});
    if (avatar.reference)
        stored.set(kReferenceKey, *avatar.reference);
    return stored;
}

void PCAvatarManager::_saveAvatarToDiskAtIndex(size_t index)
{
    if (index >= avatars_.size())
        return;
    fileQueue()->async([identifier = avatars_[index].identifier, stored = storedForm(avatars_[index])] {
        const std::string folder = avatarsDirectory();
        if (auto made = fnd::FileManager::createDirectory(folder); !made) {
            fnd::log("Postcard profile photos: could not make " + folder + ": " + made.error().localizedDescription());
            return;
        }
        // Atomic: a crash during the write leaves the earlier file whole.
        if (auto written = fnd::PropertyList::writePropertyList(stored, filePathFor(identifier)); !written)
            fnd::log("Postcard profile photos: could not save " + identifier + ": " +
                     written.error().localizedDescription());
    });
}

std::optional<std::string>
PCAvatarManager::avatarReferenceForIdentifier(const std::optional<std::string>& identifier) const
{
    const auto index = indexOfAvatarForIdentifier(identifier);
    return index ? avatars_[*index].reference : std::nullopt;
}

bool PCAvatarManager::_retrieveAvatarReferenceAtIndex(size_t index)
{
    if (index >= avatars_.size() || avatars_[index].data.empty())
        return false;
    std::optional<std::string> verification = PCSessionManager::sharedVerification();
    if (!verification)
        return false;
    auto model = std::make_shared<PCCardApiModel>();
    model->setDelegate(weak_from_this());
    avatars_[index].model = model;
    model->sendPhoto(avatars_[index].data, verification, true);
    return true;
}

void PCAvatarManager::retrieveAvatarReferenceForSelectedIdentifierIfNeeded()
{
    const auto index = indexOfSelectedAvatar();
    if (!index || avatars_[*index].model || _retrieveAvatarReferenceAtIndex(*index))
        return;
    // Posted, so that an order step asking for the upload is not re-entered.
    std::weak_ptr<PCAvatarManager> weak = weak_from_this();
    fnd::DispatchQueue::main()->async([weak, identifier = avatars_[*index].identifier] {
        auto self = weak.lock();
        if (!self)
            return;
        if (const auto position = self->indexOfAvatarForIdentifier(identifier))
            self->didReplaceValuesAtIndexes(kAvatarsKey, {*position});
    });
}

void PCAvatarManager::uploadFinished(PCAPIModel& model, const std::optional<fnd::Value>& reply)
{
    auto holder = std::find_if(avatars_.begin(), avatars_.end(),
                               [&](const Avatar& avatar) { return avatar.model.get() == &model; });
    // A photo deleted meanwhile: nothing to store, save or announce.
    if (holder == avatars_.end())
        return;
    std::shared_ptr<PCAPIModel> keep = std::move(holder->model);
    const auto index = static_cast<size_t>(holder - avatars_.begin());
    if (auto reference = PCCardApiModel::photoReference(reply)) {
        holder->reference = std::move(reference);
        _saveAvatarToDiskAtIndex(index);
    }
    didReplaceValuesAtIndexes(kAvatarsKey, {index});
}

void PCAvatarManager::APIModelDidFinish(PCAPIModel& model, int requestType)
{
    if (requestType == PCCardApiRequestSendAvatar)
        uploadFinished(model, model.data());
}

void PCAvatarManager::APIModelDidFinish(PCAPIModel& model, int requestType, const std::optional<fnd::Error>&)
{
    if (requestType == PCCardApiRequestSendAvatar)
        uploadFinished(model, std::nullopt);
}

fnd::Value PCAvatarManager::avatars() const
{
    fnd::Value list = fnd::Value::array();
    for (const Avatar& avatar : avatars_)
        list.append(storedForm(avatar));
    return list;
}

fnd::Value PCAvatarManager::valueForObservedKey(std::string_view key) const
{
    if (key == kSelectedIdentifierKey)
        return selectedIdentifier_ ? fnd::Value(*selectedIdentifier_) : fnd::Value();
    return key == kAvatarsKey ? avatars() : fnd::Value();
}
