// Handing the image to Instagram through the open-in menu: a file of
// Instagram's own type first, then, when no application takes that, one of
// its general photo type.

#include "ShareManager/VTShareManager.h"

#include "graphics/UIImage+VUZOptimizations.h"

#include "uikit/Application.h"

#include "foundation/Bundle.h"
#include "foundation/Log.h"
#include "foundation/Paths.h"
#include "foundation/Settings.h"

namespace {

// Instagram's published values, as defaults of the settings.
constexpr std::string_view kAppURLSetting = "instagram_app_url";
constexpr std::string_view kAppURLDefault = "instagram://app";
constexpr std::string_view kExclusiveTypeSetting = "instagram_exclusive_type";
constexpr std::string_view kExclusiveTypeDefault = "com.instagram.exclusivegram";
constexpr std::string_view kPhotoTypeSetting = "instagram_photo_type";
constexpr std::string_view kPhotoTypeDefault = "com.instagram.photo";
// Instagram's general photo type is a JPEG: applications taking JPEG take it.
constexpr std::string_view kPhotoMIMEType = "image/jpeg";
constexpr float kInstagramJPEGQuality = 1.0f;
// Instagram takes nothing smaller on either side.
constexpr double kInstagramMinimumSide = 612;

std::string setting(std::string_view key, std::string_view fallback)
{
    return fnd::Settings::shared().string(key, std::string(fallback));
}

}  // namespace

void VTShareManager::shareImageWithInstagram(gfx::ImageRef image, CompletionBlock completionBlock,
                                             ui::View* presentationView)
{
    shareImageWithInstagram(std::move(image), std::move(completionBlock), presentationView, false);
}

void VTShareManager::shareImageWithInstagram(gfx::ImageRef image, CompletionBlock completionBlock,
                                             ui::View* presentationView, bool showFullList)
{
    if (!image || image->size().width < kInstagramMinimumSide || image->size().height < kInstagramMinimumSide) {
        showOneButtonAlert("Image is too small", "Image dimensions are too small to be shared to Instagram.");
        evaluateCompletionBlock(completionBlock, false);
        return;
    }
    if (!ui::Application::sharedApplication().canOpenURL(setting(kAppURLSetting, kAppURLDefault))) {
        showOneButtonAlert("", "Please install Instagram to use this feature.");
        evaluateCompletionBlock(completionBlock, false);
        return;
    }
    const std::string path =
        fnd::Paths::appendingPathComponent(fnd::Paths::documentsDirectory(), showFullList ? "image.ig" : "image.igo");
    if (!writeInstagramFile(*image, path))
        return;

    auto controller = svc::DocumentInteractionController::interactionControllerWithURL(fnd::URL::fileURLWithPath(path));
    controller->setDelegate(std::weak_ptr<svc::DocumentInteractionControllerDelegate>(fnd::weakOf(this)));
    if (showFullList) {
        controller->setUTI(setting(kPhotoTypeSetting, kPhotoTypeDefault));
        controller->setConformsToMIMEType(std::string(kPhotoMIMEType));
    } else
        controller->setUTI(setting(kExclusiveTypeSetting, kExclusiveTypeDefault));
    controller->setAnnotation(
        fnd::Value::dictionary({{"InstagramCaption", "Picture edited with " + std::string(kVTShareManagerImageName)}}));
    documentInteractionController_ = controller;
    shareWithInstagramCompletionBlock_ = completionBlock;

    if (controller->presentOpenInMenuFromRect(ui::Rect(), presentationView, true))
        return;
    documentInteractionController_ = nullptr;
    if (!showFullList) {
        // Nothing takes Instagram's own type: offer every photo application.
        shareImageWithInstagram(std::move(image), std::move(completionBlock), presentationView, true);
        return;
    }
    evaluateCompletionBlock(std::exchange(shareWithInstagramCompletionBlock_, nullptr), false);
}

bool VTShareManager::writeInstagramFile(const gfx::Image& image, const std::string& path) const
{
    const gfx::BitmapRef bitmap = image.uprightBitmap();
    fnd::Value options = metadataForCurrentImage_.isDictionary() ? metadataForCurrentImage_ : fnd::Value::dictionary();
    if (!metadataForCurrentImage_.isDictionary())
        options.set(kCGImageDestinationLossyCompressionQuality, double(kInstagramJPEGQuality));
    if (bitmap && UIImageVUZOptimizations::writeCGImage(bitmap, path, gfx::kTypeJPEG, options))
        return true;
    fnd::log("the Instagram file was not written: " + path);
    return false;
}

void VTShareManager::documentInteractionControllerDidDismissOpenInMenu(svc::DocumentInteractionController& /*c*/)
{
    // One answer per share: the platform may also report the dismissal of a
    // menu whose choice was already reported.
    evaluateCompletionBlock(std::exchange(shareWithInstagramCompletionBlock_, nullptr), false);
}

void VTShareManager::documentInteractionControllerDidEndSendingToApplication(
    svc::DocumentInteractionController& /*controller*/, const std::string& /*application*/)
{
    evaluateCompletionBlock(std::exchange(shareWithInstagramCompletionBlock_, nullptr), true);
}
