#include "facebook/picker/VTFacebookImagePickerBaseController.h"

#include "facebook/picker/VTPictures.h"

#include "uikit/BarButtonItem.h"
#include "uikit/NavigationBar.h"
#include "uikit/NavigationController.h"

#include "graphics/ImageContext.h"

#include "foundation/FileManager.h"
#include "foundation/Log.h"
#include "foundation/Paths.h"
#include "foundation/RunLoop.h"

#include <algorithm>

namespace {

gfx::ImageRef& placeholderSlot()
{
    static gfx::ImageRef placeholder;
    return placeholder;
}

gfx::ImageRef drawPlaceholderThumbnail()
{
    const gfx::Size size(VTFacebookImagePickerBaseController::kThumbnailSide,
                         VTFacebookImagePickerBaseController::kThumbnailSide);
    if (!gfx::beginImageContext(size, true, 1))
        return nullptr;
    gfx::BitmapContext* context = gfx::currentContext();
    context->setFillColor(gfx::Color::white());
    context->fillRect(gfx::Rect(gfx::Point{0, 0}, size));
    gfx::ImageRef image = gfx::imageFromCurrentImageContext();
    gfx::endImageContext();
    return image;
}

}  // namespace

bool VTFacebookPickerCallback::call(gfx::ImageRef image)
{
    auto function = std::exchange(function_, nullptr);
    if (!function)
        return false;
    fnd::RunLoop::main().post([function = std::move(function), image = std::move(image)] { function(image); });
    return true;
}

VTFacebookImagePickerBaseController::VTFacebookImagePickerBaseController(std::string className)
    : ui::ViewController(className), className_(std::move(className))
{
}

VTFacebookImagePickerBaseController::~VTFacebookImagePickerBaseController()
{
    // Over a copy: a download's ending removes its own entry.
    const Downloads running = activeDownloads_;
    for (const auto& [id, download] : running)
        download->cancel();
    activeDownloads_.clear();
    clearTempFiles(className_);
}

void VTFacebookImagePickerBaseController::viewDidLoad()
{
    // The item's target is held weakly; the screen is owned by now.
    navigationItem().setRightBarButtonItem(
        ui::BarButtonItem::make(static_cast<VTFacebookImagePickerBaseController*>(this),
                                &VTFacebookImagePickerBaseController::cancel, ui::BarButtonSystemItem::Cancel));
    if (ui::NavigationController* navigation = navigationController())
        navigation->navigationBar()->setBarStyle(ui::BarStyle::Black);
}

void VTFacebookImagePickerBaseController::cancel()
{
    if (callback_)
        callback_->call(nullptr);
}

std::string VTFacebookImagePickerBaseController::tempPath(std::string_view className)
{
    return fnd::Paths::appendingPathComponent(fnd::Paths::libraryDirectory(), className);
}

bool VTFacebookImagePickerBaseController::isSafeFileName(std::string_view name)
{
    if (name.empty() || name.size() > kMaxFileNameLength)
        return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    });
}

bool VTFacebookImagePickerBaseController::saveTempData(const fnd::Data* data, std::string_view name,
                                                       std::string_view rootPath)
{
    if (!data)
        return false;
    if (!isSafeFileName(name)) {
        // The id is outside input: its length says enough.
        fnd::log("photo picker: not storing a picture under an id of " + std::to_string(name.size()) +
                 " bytes that is no plain Graph id");
        return false;
    }
    if (auto made = fnd::FileManager::createDirectory(rootPath); !made) {
        fnd::log("photo picker: " + made.error().localizedDescription());
        return false;
    }
    const std::string path = fnd::Paths::appendingPathComponent(rootPath, name);
    if (auto written = fnd::FileManager::writeFileAtomically(path, *data); !written) {
        fnd::log("photo picker: " + written.error().localizedDescription());
        return false;
    }
    return true;
}

void VTFacebookImagePickerBaseController::clearTempFiles(std::string_view className)
{
    const std::string folder = tempPath(className);
    auto names = fnd::FileManager::contentsOfDirectory(folder);
    if (!names)
        return;  // never written to
    for (const std::string& name : *names) {
        if (auto removed = fnd::FileManager::removeItem(fnd::Paths::appendingPathComponent(folder, name)); !removed)
            fnd::log("photo picker: " + removed.error().localizedDescription());
    }
}

gfx::ImageRef VTFacebookImagePickerBaseController::placeholderThumbnailImage()
{
    gfx::ImageRef& placeholder = placeholderSlot();
    if (!placeholder)
        placeholder = drawPlaceholderThumbnail();
    return placeholder;
}

void VTFacebookImagePickerBaseController::resetPlaceholderForTesting() { placeholderSlot().reset(); }

bool VTFacebookImagePickerBaseController::showStoredThumbnail(std::string_view id, ui::ImageView& imageView) const
{
    gfx::ImageRef stored = VTPictureInFolder(tempPath(), id);
    imageView.setImage(stored ? stored : placeholderThumbnailImage());
    return stored != nullptr;
}

bool VTFacebookImagePickerBaseController::startDownload(const std::string& id, std::string_view url,
                                                        DownloadFinished finished)
{
    if (activeDownloads_.contains(id))
        return false;
    auto weak = weakSelf<VTFacebookImagePickerBaseController>();
    auto download = VTDownload::downloadWithURL(
        url,
        [weak, id, finished = std::move(finished)](VTDownload&, const fnd::Data* data,
                                                   const std::optional<fnd::Error>& error, bool cancelled) {
            auto self = weak.lock();
            if (!self)
                return;
            self->activeDownloads_.erase(id);
            finished(*self, error || cancelled ? nullptr : data);
        });
    activeDownloads_.emplace(id, download);
    download->start();
    return true;
}

std::optional<std::string> ExtractURLClosestToSize(const FCGraphObject& photo, float width, float height)
{
    const std::optional<FCGraphObjectArray> images = photo.arrayForKey("images");
    if (!images)
        return std::nullopt;
    const double limit = std::max(width, height);
    std::optional<FCGraphObject> last;
    for (size_t i = 0; i < images->count(); ++i) {
        std::optional<FCGraphObject> entry = images->dictionaryAtIndex(i);
        if (!entry)
            continue;
        const double entryWidth = entry->realForKey("width").value_or(0);
        const double entryHeight = entry->realForKey("height").value_or(0);
        if (std::min(entryWidth, entryHeight) < limit)
            return entry->stringForKey("source");
        last = std::move(entry);
    }
    return last ? last->stringForKey("source") : std::nullopt;
}
