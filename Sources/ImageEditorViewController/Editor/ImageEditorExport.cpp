// The save sheet and the three ways a result leaves the editor: the photo
// album, the clipboard and the share-target chooser. Each first applies what
// the current adjuster holds, and goes on when that apply has ended.

#include "ImageEditorViewController/Editor/ImageEditorFileStep.h"
#include "ImageEditorViewController/Editor/ImageEditorImageFile.h"
#include "ImageEditorViewController/Editor/ImageEditorViewController.h"

#include "ShareManager/Network/Network.h"

#include "graphics/UIImage+VUZOptimizations.h"

#include "services/AssetsLibrary.h"
#include "services/Pasteboard.h"

#include "network/NetworkReachability.h"

#include "foundation/Log.h"

#include <netinet/in.h>

#include <cstdio>

namespace {

using Editor = ImageEditorViewController;

constexpr const char* kSaveSheetTitle = "Where to save image?";
constexpr int kAlbumButton = 0;
constexpr int kUploadButton = 1;
constexpr int kClipboardButton = 2;
// The working image's copy while the album save runs: the picture it comes
// back as afterwards.
constexpr float kParkedImageQuality = 0.95f;
constexpr std::string_view kParkedImage = "the parked working image";

void show_message(const std::string& title, const std::string& message, const std::string& button)
{
    ui::AlertView::create(title, message, {}, button)->show();
}

}  // namespace

void ImageEditorViewController::make_image_service_select_vc()
{
    image_service_select_vc_ = std::make_shared<ImageServiceSelectViewController>();
    image_service_select_vc_->setDelegate(weakSelf<ImageServiceSelectViewControllerDelegate>());
}

// ---- the sheet

void ImageEditorViewController::on_save_results_touched()
{
    sheet_save_options = ui::ActionSheet::create(kSaveSheetTitle, weakSelf<ui::ActionSheetDelegate>(), "Cancel", "",
                                                 {"Saved Photos Album", "Upload", "Copy To Clipboard"});
    sheet_save_options->showInView(view().get());
}

void ImageEditorViewController::actionSheetClickedButtonAtIndex(ui::ActionSheet& sheet, int buttonIndex)
{
    if (&sheet != sheet_save_options.get() || buttonIndex == sheet.cancelButtonIndex())
        return;
    switch (buttonIndex) {
    case kAlbumButton: on_write_to_saved_photos_touched(); break;
    case kUploadButton:
        if (connectedToNetwork())
            on_select_image_service_touched();
        else
            show_message("Network is not available", "Please, try again later", "Dismiss");
        break;
    case kClipboardButton: on_copy_to_clipboard_touched(); break;
    default: break;
    }
}

bool ImageEditorViewController::connectedToNetwork()
{
    sockaddr_in any_address{};
    any_address.sin_family = AF_INET;
    auto target = net::NetworkReachability::createWithAddress(reinterpret_cast<const sockaddr*>(&any_address),
                                                              sizeof any_address);
    net::ReachabilityFlags flags = 0;
    if (!target || !target->getFlags(flags)) {
        std::printf("Error. Could not recover network reachability flags\n");
        std::fflush(stdout);
        return false;
    }
    return Network::connectedFromFlags(flags);
}

// ---- the commands: unapplied changes first

void ImageEditorViewController::run_after_apply(Step step, bool& waits_for_apply)
{
    if (image_adjuster_ && image_adjuster_->has_changed()) {
        waits_for_apply = true;
        on_apply_touched();
        return;
    }
    m_continue_selector = step;
    apply_adjusment();
}

void ImageEditorViewController::on_write_to_saved_photos_touched()
{
    run_after_apply(&Editor::continue_write_to_saved_photos, m_need_continue_write_to_saved_photos);
}

void ImageEditorViewController::on_select_image_service_touched()
{
    m_need_continue_select_image_service = true;
    run_after_apply(&Editor::continue_select_image_service, m_need_continue_select_image_service);
}

void ImageEditorViewController::on_copy_to_clipboard_touched()
{
    m_need_continue_copy_to_clipboard = true;
    run_after_apply(&Editor::continue_copy_to_clipboard, m_need_continue_copy_to_clipboard);
}

bool ImageEditorViewController::run_pending_exports()
{
    bool ran = false;
    if (m_need_continue_write_to_saved_photos) {
        continue_write_to_saved_photos();
        ran = true;
    }
    if (m_need_continue_select_image_service) {
        continue_select_image_service();
        ran = true;
    }
    if (m_need_continue_copy_to_clipboard) {
        continue_copy_to_clipboard();
        ran = true;
    }
    return ran;
}

void ImageEditorViewController::show_waiting_view()
{
    view()->addSubview(waiting_view);
    show_waiting();
}

// ---- the album

void ImageEditorViewController::continue_write_to_saved_photos()
{
    m_need_continue_write_to_saved_photos = false;
    auto owner = delegate();
    if (!owner || !owner->respondsToImageEditorViewControllerOnSave())
        return;
    gfx::ImageRef result = get_result_image();
    if (!result)
        return;
    show_waiting_view();
    save_result(result);
}

void ImageEditorViewController::save_result(const gfx::ImageRef& result)
{
    if (result == m_image || !m_image) {
        write_result_to_album(result, false);
        return;
    }
    // A separate result (rotated, cropped, applied): the working image waits
    // in a file meanwhile, so that one full-size picture stays in memory. It
    // is dropped only once its copy is whole; without one it stays.
    run_file_step<fnd::Data, Editor>(
        "ParkWorkingImage",
        [image = m_image, path = parked_image_path()] {
            fnd::Data jpeg = encoded_image_or_logged(image->jpegRepresentation(kParkedImageQuality), kParkedImage);
            return store_image_file(jpeg, path, kParkedImage) ? jpeg : fnd::Data{};
        },
        weakSelf<Editor>(),
        [result](Editor& editor, fnd::Data jpeg) {
            const bool parked = !jpeg.empty();
            if (parked) {
                editor.m_parked_image_jpeg = std::move(jpeg);
                if (editor.image_adjuster_)
                    editor.image_adjuster_->setMain_image(nullptr);
                editor.m_image = nullptr;
            }
            editor.write_result_to_album(result, parked);
        });
}

void ImageEditorViewController::write_result_to_album(const gfx::ImageRef& result, bool image_parked)
{
    svc::imageWriteToSavedPhotosAlbum(
        result, [weak = weakSelf<Editor>(), image_parked](const fnd::Result<fnd::URL>& saved) {
            if (!saved.ok())
                fnd::log("ImageEditor: the album save failed: " + saved.error().localizedDescription());
            if (auto editor = weak.lock())
                editor->image_did_finish_saving(image_parked, saved.ok());
        });
}

void ImageEditorViewController::image_did_finish_saving(bool image_parked, bool saved)
{
    if (!image_parked) {
        finish_album_save(saved);
        return;
    }
    // The file first, as the working image was parked; the bytes kept in
    // memory when the file is gone or damaged meanwhile.
    run_file_step<gfx::ImageRef, Editor>(
        "RestoreWorkingImage",
        [path = parked_image_path(), jpeg = std::move(m_parked_image_jpeg)] {
            gfx::ImageRef image = read_image_file(path, "parked working image");
            if (!image) {
                auto decoded = gfx::Image::decode(jpeg);
                if (decoded.ok())
                    image = *decoded;
                else
                    fnd::log("ImageEditor: the working image is lost: " + decoded.error().localizedDescription());
            }
            return UIImageVUZOptimizations::optimize_image(image);
        },
        weakSelf<Editor>(),
        [saved](Editor& editor, gfx::ImageRef image) {
            editor.m_image = std::move(image);
            if (editor.image_adjuster_)
                editor.image_adjuster_->setMain_image(editor.m_image);
            editor.finish_album_save(saved);
        });
}

void ImageEditorViewController::finish_album_save(bool saved)
{
    stop_waiting();
    if (!saved) {
        show_message("", "Error saving image to photo albums.", "OK");
        return;
    }
    if (auto owner = delegate())
        owner->image_editor_view_controller_on_save(*this, nullptr, m_has_changed);
}

// ---- the clipboard

void ImageEditorViewController::continue_copy_to_clipboard()
{
    m_need_continue_copy_to_clipboard = false;
    gfx::ImageRef result = get_result_image();
    if (!result)
        return;
    show_waiting_view();
    run_file_step<bool, Editor>(
        "ClipboardCopy",
        [result] {
            svc::Pasteboard::generalPasteboard()->setImage(*result);
            return true;
        },
        weakSelf<Editor>(), [](Editor& editor, bool) { editor.copy_to_clipboard_finished(); });
}

void ImageEditorViewController::copy_to_clipboard_finished()
{
    stop_waiting();
    show_message("", "Image has been copied to clipboard", "OK");
}

// ---- the upload

void ImageEditorViewController::continue_select_image_service()
{
    m_need_continue_select_image_service = false;
    image_service_select_vc_->setImage(get_result_image());
    ui::ViewController::presentModalViewController(image_service_select_vc_, true);
}

void ImageEditorViewController::imageServiceSelectViewControllerDidCancel(ImageServiceSelectViewController&)
{
    ui::ViewController::dismissModalViewControllerAnimated(true);
}
