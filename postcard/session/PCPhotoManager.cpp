#include "postcard/session/PCPhotoManager.h"

#include "foundation/DispatchQueue.h"
#include "foundation/Log.h"
#include "postcard/session/PCSessionManager.h"
#include "postcard/views/PCImageUtilities.h"

namespace {

constexpr const char* kOriginalDisplayAssetsKey = "originalDisplayAssets";
constexpr const char* kFinalAssetsKey = "finalAssets";
constexpr const char* kPhotoReferencesKey = "photoReferences";
constexpr float kJPEGQuality = 0.9f;

bool isLandscape(gfx::Size size) { return size.width >= size.height; }

// The JPEG, or nothing (logged) when the encoder refuses the picture.
std::optional<fnd::Data> jpeg(const gfx::ImageRef& image)
{
    if (!image)
        return std::nullopt;
    auto data = image->jpegRepresentation(kJPEGQuality);
    if (!data) {
        fnd::log("Postcard photo: JPEG encoding failed: " + data.error().localizedDescription());
        return std::nullopt;
    }
    return std::move(*data);
}

}  // namespace

std::shared_ptr<PCPhotoManager> PCPhotoManager::initWithAssets(std::vector<gfx::ImageRef> images, int product)
{
    auto manager = std::make_shared<PCPhotoManager>(std::move(images), product);
    becomeShared(manager);
    manager->makeOriginalDisplayAssets();
    return manager;
}

PCPhotoManager::PCPhotoManager(std::vector<gfx::ImageRef> images, int product)
    : productType_(product), originalAssets_(std::move(images))
{
}

PCPhotoManager::~PCPhotoManager()
{
    for (auto& [index, entry] : finalAssets_)
        if (entry.photoModel)
            entry.photoModel->cancel();
    for (const auto& model : replacedModels_)
        model->cancel();
}

void PCPhotoManager::makeOriginalDisplayAssets()
{
    std::weak_ptr<PCPhotoManager> weak = weak_from_this();
    fnd::DispatchQueue::global()->async([weak, originals = originalAssets_] {
        std::vector<fnd::Data> copies;
        for (const gfx::ImageRef& image : originals) {
            if (!image)
                continue;
            const gfx::Size box = isLandscape(image->size()) ? gfx::Size{374, 254} : gfx::Size{254, 374};
            if (auto data = jpeg(PCImageUtilities::resizeImage(image, PCImageUtilities::ContentModeAspectFill, box)))
                copies.push_back(std::move(*data));
        }
        fnd::DispatchQueue::main()->async([weak, copies = std::move(copies)]() mutable {
            if (auto self = weak.lock()) {
                self->originalDisplayAssets_ = std::move(copies);
                self->didChangeValueForKey(kOriginalDisplayAssetsKey);
            }
        });
    });
}

gfx::ImageRef PCPhotoManager::firstOriginalAsset() const
{
    return originalAssets_.empty() ? nullptr : originalAssets_.front();
}

std::optional<fnd::Data> PCPhotoManager::firstOriginalDisplayAsset() const
{
    if (!originalDisplayAssets_ || originalDisplayAssets_->empty())
        return std::nullopt;
    return originalDisplayAssets_->front();
}

const PCPhotoManager::FinalAsset* PCPhotoManager::entryAt(size_t index) const
{
    auto found = finalAssets_.find(index);
    return found == finalAssets_.end() ? nullptr : &found->second;
}

bool PCPhotoManager::firstUploadFailed() const
{
    const FinalAsset* entry = entryAt(0);
    return entry && entry->uploadFailed && !entry->photoModel && !entry->photoReference;
}

std::optional<fnd::Data> PCPhotoManager::firstFinalAsset() const
{
    const FinalAsset* entry = entryAt(0);
    return entry ? std::optional(entry->photoData) : std::nullopt;
}

std::optional<fnd::Data> PCPhotoManager::firstFinalDisplayAsset() const
{
    const FinalAsset* entry = entryAt(0);
    return entry ? std::optional(entry->smallPhotoData) : std::nullopt;
}

bool PCPhotoManager::originalAssetsReadyForPrint() const
{
    const gfx::ImageRef first = firstOriginalAsset();
    if (!first)
        return false;
    const gfx::Size size = first->size();
    return (size.width == 1800 && size.height == 1200) || (size.width == 1200 && size.height == 1800);
}

void PCPhotoManager::updateFinalAsset(gfx::ImageRef image, size_t index, std::function<void()> completion)
{
    if (!image)
        return;
    std::weak_ptr<PCPhotoManager> weak = weak_from_this();
    fnd::DispatchQueue::global()->async([weak, image, index, completion = std::move(completion)]() mutable {
        // The small copy is always landscape: a portrait picture is turned a quarter.
        const gfx::Orientation orientation = isLandscape(image->size()) ? image->orientation() : gfx::Orientation::Left;
        auto photo = jpeg(image);
        auto small = jpeg(PCImageUtilities::resizeImage(image, gfx::Size{600, 400}, orientation));
        fnd::DispatchQueue::main()->async([weak, index, photo = std::move(photo), small = std::move(small),
                                           completion = std::move(completion)]() mutable {
            auto self = weak.lock();
            if (!self)
                return;
            if (index == 0)
                self->makingFirstFinalAsset_ = false;
            if (!photo || !small)
                return;
            auto& slot = self->finalAssets_[index];
            if (slot.photoModel)
                self->replacedModels_.push_back(std::move(slot.photoModel));
            slot = FinalAsset{std::move(*photo), std::move(*small), nullptr, std::nullopt};
            if (completion)
                completion();
            self->didChangeValueForKey(kFinalAssetsKey);
            if (!self->_retrievePhotoReferenceAtIndex(index))
                self->announceReferencesLater();
        });
    });
}

void PCPhotoManager::createFirstFinalAssetIfNeeded()
{
    const FinalAsset* entry = entryAt(0);
    const gfx::ImageRef first = firstOriginalAsset();
    if ((entry && !entry->photoData.empty()) || !first || makingFirstFinalAsset_)
        return;
    makingFirstFinalAsset_ = true;
    std::weak_ptr<PCPhotoManager> weak = weak_from_this();
    fnd::DispatchQueue::global()->async([weak, first] {
        const gfx::Size box = isLandscape(first->size()) ? gfx::Size{1800, 1200} : gfx::Size{1200, 1800};
        gfx::ImageRef print = PCImageUtilities::resizeImage(first, PCImageUtilities::ContentModeAspectFill, box);
        fnd::DispatchQueue::main()->async([weak, print] {
            auto self = weak.lock();
            if (!self)
                return;
            if (print) {
                self->updateFinalAsset(print, 0);
            } else {
                self->makingFirstFinalAsset_ = false;
                self->announceReferencesLater();
            }
        });
    });
}

std::map<size_t, std::string> PCPhotoManager::photoReferences() const
{
    std::map<size_t, std::string> references;
    for (const auto& [index, entry] : finalAssets_)
        if (entry.photoReference)
            references.emplace(index, *entry.photoReference);
    return references;
}

std::optional<std::string> PCPhotoManager::firstPhotoReference() const
{
    const FinalAsset* entry = entryAt(0);
    return entry ? entry->photoReference : std::nullopt;
}

void PCPhotoManager::retrieveFirstReferenceIfNeeded()
{
    const FinalAsset* entry = entryAt(0);
    if (entry && entry->photoModel)
        return;
    // The print copy on its way starts its own upload when it arrives.
    if ((!entry || entry->photoData.empty()) && makingFirstFinalAsset_)
        return;
    if (!_retrievePhotoReferenceAtIndex(0))
        announceReferencesLater();
}

bool PCPhotoManager::_retrievePhotoReferenceAtIndex(size_t index)
{
    auto found = finalAssets_.find(index);
    if (found == finalAssets_.end() || found->second.photoData.empty())
        return false;
    std::optional<std::string> verification = PCSessionManager::sharedVerification();
    if (!verification)
        return false;
    auto model = std::make_shared<PCCardApiModel>();
    model->setDelegate(weak_from_this());
    found->second.photoModel = model;
    found->second.uploadFailed = false;
    model->sendPhoto(found->second.photoData, verification, false);
    return true;
}

void PCPhotoManager::announceReferencesLater()
{
    // Posted, so that an order step asking for the upload is not re-entered.
    std::weak_ptr<PCPhotoManager> weak = weak_from_this();
    fnd::DispatchQueue::main()->async([weak] {
        if (auto self = weak.lock())
            self->didChangeValueForKey(kPhotoReferencesKey);
    });
}

void PCPhotoManager::uploadFinished(PCAPIModel& model, const std::optional<fnd::Value>& reply)
{
    // Keeps the model alive through the announcement.
    std::shared_ptr<PCAPIModel> keep = model.shared_from_this();
    std::erase_if(replacedModels_, [&](const auto& replaced) { return replaced.get() == &model; });
    for (auto& [index, entry] : finalAssets_) {
        if (entry.photoModel.get() != &model)
            continue;
        if (auto reference = PCCardApiModel::photoReference(reply))
            entry.photoReference = std::move(reference);
        entry.uploadFailed = !entry.photoReference;
        if (index == 0 && entry.uploadFailed)
            ++firstUploadFailures_;
        entry.photoModel.reset();
        break;
    }
    didChangeValueForKey(kPhotoReferencesKey);
}

void PCPhotoManager::APIModelDidFinish(PCAPIModel& model, int requestType)
{
    if (requestType == PCCardApiRequestSendPhoto)
        uploadFinished(model, model.data());
}

void PCPhotoManager::APIModelDidFinish(PCAPIModel& model, int requestType, const std::optional<fnd::Error>&)
{
    if (requestType == PCCardApiRequestSendPhoto)
        uploadFinished(model, std::nullopt);
}

fnd::Value PCPhotoManager::valueForObservedKey(std::string_view key) const
{
    if (key == kOriginalDisplayAssetsKey) {
        if (!originalDisplayAssets_)
            return {};
        fnd::Value copies = fnd::Value::array();
        for (const fnd::Data& copy : *originalDisplayAssets_)
            copies.append(fnd::Value(copy));
        return copies;
    }
    if (key == kFinalAssetsKey) {
        fnd::Value entries = fnd::Value::dictionary();
        for (const auto& [index, entry] : finalAssets_) {
            fnd::Value value = fnd::Value::dictionary();
            value.set(kPhotoDataKey, fnd::Value(entry.photoData));
            value.set(kSmallPhotoDataKey, fnd::Value(entry.smallPhotoData));
            if (entry.photoReference)
                value.set(kPhotoReferenceKey, *entry.photoReference);
            entries.set(std::to_string(index), std::move(value));
        }
        return entries;
    }
    if (key == kPhotoReferencesKey) {
        fnd::Value references = fnd::Value::dictionary();
        for (const auto& [index, reference] : photoReferences())
            references.set(std::to_string(index), reference);
        return references;
    }
    return {};
}
