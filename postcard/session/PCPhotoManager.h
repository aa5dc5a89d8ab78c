#pragma once

#include "foundation/Value.h"
#include "graphics/Image.h"
#include "postcard/session/PCCardApiModel.h"
#include "postcard/session/PCKeyValueObserving.h"
#include "postcard/session/PCSharedManager.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The picture to print in its three forms: the host's images (originals),
// small JPEG copies for the screens (display copies) and, per index, the
// print-ready JPEG with its 600 x 400 landscape copy (final assets), each
// uploaded to the service for the reference the postcard needs. Observable:
// "originalDisplayAssets", "finalAssets", "photoReferences" (told after every
// finished upload, whatever its outcome, so the order reads the references
// itself). Image work runs on the global queue; state, announcements and
// completions on the main queue. Made by initWithAssets.
class PCPhotoManager : public PCAPIModelDelegate,
                       public PCKeyValueObservable,
                       public PCSharedManager<PCPhotoManager>,
                       public std::enable_shared_from_this<PCPhotoManager> {
public:
    static constexpr const char* kPhotoDataKey = "PCPhotoManagerPhotoDataKey";
    static constexpr const char* kSmallPhotoDataKey = "PCPhotoManagerSmallPhotoDataKey";
    static constexpr const char* kPhotoModelKey = "PCPhotoManagerPhotoModelKey";
    static constexpr const char* kPhotoReferenceKey = "PCPhotoManagerPhotoReferenceKey";

    // A null image stands for an element that is not an image. The new
    // manager becomes the shared one and starts making the display copies.
    static std::shared_ptr<PCPhotoManager> initWithAssets(std::vector<gfx::ImageRef> images, int product);

    int productType() const { return productType_; }
    gfx::ImageRef firstOriginalAsset() const;
    // Nothing until the display copies are made.
    const std::optional<std::vector<fnd::Data>>& originalDisplayAssets() const { return originalDisplayAssets_; }
    std::optional<fnd::Data> firstOriginalDisplayAsset() const;
    std::optional<fnd::Data> firstFinalAsset() const;
    std::optional<fnd::Data> firstFinalDisplayAsset() const;

    // Makes the entry at `index` from `image` (null does nothing) and uploads
    // it; an entry there is replaced with its reference and running upload.
    void updateFinalAsset(gfx::ImageRef image, size_t index, std::function<void()> completion = {});
    // Entry 0 from the first original, filled to print size, unless it has data.
    void createFirstFinalAssetIfNeeded();
    // The first original measures 1800 x 1200 or 1200 x 1800.
    bool originalAssetsReadyForPrint() const;

    // Index to reference, for every entry that has one.
    std::map<size_t, std::string> photoReferences() const;
    std::optional<std::string> firstPhotoReference() const;
    // Entry 0's last upload ended without a reference, and none runs now:
    // the screen in front says so then, not only the order's later retry.
    bool firstUploadFailed() const;
    // How many of entry 0's uploads have ended without a reference, ever
    // growing (a replaced entry counts on): a screen tells each failure once.
    unsigned firstUploadFailures() const { return firstUploadFailures_; }
    // Uploads entry 0 unless its upload runs. When no upload can start (no
    // data, no verification), "photoReferences" is still announced on a later
    // turn of the main loop, so a waiting order counts the attempt, unless the
    // print copy is being made: its arrival starts the upload.
    void retrieveFirstReferenceIfNeeded();
    // True when an upload started.
    bool _retrievePhotoReferenceAtIndex(size_t index);

    fnd::Value valueForObservedKey(std::string_view key) const override;

    void APIModelDidFinish(PCAPIModel& model, int requestType) override;
    void APIModelDidFinish(PCAPIModel& model, int requestType, const std::optional<fnd::Error>& error) override;

    PCPhotoManager(std::vector<gfx::ImageRef> images, int product);
    ~PCPhotoManager() override;

private:
    struct FinalAsset {
        fnd::Data photoData;
        fnd::Data smallPhotoData;
        std::shared_ptr<PCCardApiModel> photoModel;
        std::optional<std::string> photoReference;
        bool uploadFailed = false;
    };

    void makeOriginalDisplayAssets();
    void uploadFinished(PCAPIModel& model, const std::optional<fnd::Value>& reply);
    void announceReferencesLater();
    const FinalAsset* entryAt(size_t index) const;

    const int productType_;
    const std::vector<gfx::ImageRef> originalAssets_;
    std::optional<std::vector<fnd::Data>> originalDisplayAssets_;
    std::map<size_t, FinalAsset> finalAssets_;
    // Uploads of replaced entries, kept until their result, which then finds no entry.
    std::vector<std::shared_ptr<PCCardApiModel>> replacedModels_;
    bool makingFirstFinalAsset_ = false;
    unsigned firstUploadFailures_ = 0;
};
