#pragma once

#include "foundation/DispatchQueue.h"
#include "foundation/Value.h"
#include "graphics/Image.h"
#include "postcard/session/PCCardApiModel.h"
#include "postcard/session/PCKeyValueObserving.h"
#include "postcard/session/PCSharedManager.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The user's profile photos: small square JPEGs kept as one property list
// each in "pavatars/" of the Documents folder, the one used last remembered
// in the user defaults, each uploaded once and its service reference stored
// with it. "selectedIdentifier" is observable (told of every selection and
// clearing), and "avatars": a setting when the list is loaded, a
// replacement at one position when an upload ends. The folder lies among the
// user's pictures, so what it holds is untrusted: only files of the shape
// written here are taken. Every file operation on it runs in order on one
// serial queue, so a deletion is never overtaken by an earlier save. Main
// thread; made by init.
class PCAvatarManager : public PCAPIModelDelegate,
                        public PCKeyValueObservable,
                        public PCSharedManager<PCAvatarManager>,
                        public std::enable_shared_from_this<PCAvatarManager> {
public:
    static constexpr const char* kIdentifierKey = "PCAvatarIdentifierKey";
    static constexpr const char* kDataKey = "PCAvatarDataKey";
    static constexpr const char* kReferenceKey = "PCAvatarReferenceKey";
    static constexpr const char* kModelKey = "PCAvatarModelKey";
    static constexpr const char* kLastUsedDefaultsKey = "PCAvatarIdentifierLastUsed";
    static constexpr const char* kFolderName = "pavatars";

    // The new manager becomes the shared one and loads the list in the background.
    static std::shared_ptr<PCAvatarManager> init();
    // True once the stored photos are in the list.
    bool hasLoaded() const { return loaded_; }

    size_t numberOfAvatars() const { return avatars_.size(); }
    std::optional<fnd::Data> avatarAtIndex(size_t index) const;
    std::optional<std::string> avatarIdentifierAtIndex(size_t index) const;
    std::optional<size_t> indexOfAvatarForIdentifier(const std::optional<std::string>& identifier) const;
    std::optional<size_t> indexOfSelectedAvatar() const { return indexOfAvatarForIdentifier(selectedIdentifier_); }
    void selectAvatarAtIndex(size_t index);
    void clearAvatarSelection();

    // Filled to 200 x 200 in the background; the photo (a new one, or the one
    // with the same bytes) is selected and its identifier handed to the
    // completion, nothing when no JPEG could be made.
    void addLocalAvatar(gfx::ImageRef image, std::function<void(std::optional<std::string>)> completion);
    std::string _addLocalAvatar(fnd::Data jpeg);
    void deleteAvatarAtIndex(size_t index);

    std::optional<std::string> avatarReferenceForIdentifier(const std::optional<std::string>& identifier) const;
    std::optional<std::string> avatarReferenceForSelectedIdentifier() const
    {
        return avatarReferenceForIdentifier(selectedIdentifier_);
    }
    // Uploads the selected photo unless its upload runs. When none can start
    // (no verification), the selected position is announced on a later turn
    // of the main loop, so a waiting order counts the attempt.
    void retrieveAvatarReferenceForSelectedIdentifierIfNeeded();

    // The photos as stored: identifier, data and reference, if any.
    fnd::Value avatars() const;
    const std::optional<std::string>& selectedIdentifier() const { return selectedIdentifier_; }

    void _saveAvatarToDiskAtIndex(size_t index);
    // True when an upload started.
    bool _retrieveAvatarReferenceAtIndex(size_t index);

    // "<Documents>/pavatars".
    static std::string avatarsDirectory();
    // A stored dictionary this manager could have written: a generated
    // identifier (which also names its file) and data.
    static bool isStoredAvatar(const fnd::Value& avatar);
    static bool isGeneratedIdentifier(std::string_view identifier);
    // The queue every file operation on the folder runs on.
    static const std::shared_ptr<fnd::DispatchQueue>& fileQueue();

    fnd::Value valueForObservedKey(std::string_view key) const override;

    void APIModelDidFinish(PCAPIModel& model, int requestType) override;
    void APIModelDidFinish(PCAPIModel& model, int requestType, const std::optional<fnd::Error>& error) override;

    ~PCAvatarManager() override;

private:
    struct Avatar {
        std::string identifier;
        fnd::Data data;
        std::optional<std::string> reference;
        std::shared_ptr<PCCardApiModel> model;
    };

    void load();
    void takeLoadedAvatars(std::vector<fnd::Value> stored);
    std::string newIdentifier() const;
    void uploadFinished(PCAPIModel& model, const std::optional<fnd::Value>& reply);
    static fnd::Value storedForm(const Avatar& avatar);

    std::vector<Avatar> avatars_;
    std::optional<std::string> selectedIdentifier_;
    bool loaded_ = false;
};
