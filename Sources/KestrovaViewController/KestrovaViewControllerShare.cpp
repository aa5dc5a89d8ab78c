// Sharing the working image: the share-target chooser, mailing it with the
// composer, and saving an editor's picture to the photo album.

#include "KestrovaViewController/KestrovaHandOffDelegate.h"
#include "KestrovaViewController/KestrovaViewController.h"

#include "services/AssetsLibrary.h"

#include "graphics/ImageCodec.h"

#include "foundation/ApplicationName.h"
#include "foundation/Log.h"
#include "foundation/Paths.h"
#include "foundation/Settings.h"

namespace {

constexpr float kMailJPEGQuality = 0.7f;
constexpr std::string_view kMailAttachmentName = "image.jpg";
constexpr std::string_view kMailAttachmentType = "image/jpeg";
constexpr std::string_view kSavedToAlbumMessage = "Image saved to your photo albums!";

// One line naming the program, linked to its page in the store when there is one.
std::string mailBody()
{
    const std::string page = fnd::Settings::shared().string(kVTShareManagerStorePageURLSetting);
    const std::string name(fnd::kApplicationName);
    return "<body>Made with " + (page.empty() ? name : "<a href=\"" + page + "\">" + name + "</a>") + "</body>";
}

// The message says where the picture went: here the album is a folder.
void showAlbumSaveOutcome(const fnd::Result<fnd::URL>& written)
{
    if (written) {
        const std::string path = written.value().filePath().value_or("");
        const std::string folder = fnd::Paths::abbreviatingWithTildeInPath(fnd::Paths::deletingLastPathComponent(path));
        ui::AlertView::create("", std::string(kSavedToAlbumMessage) + " (" + folder + ")", {}, "OK")->show();
    } else
        ui::AlertView::create("Error", written.error().localizedDescription(), {}, "OK")->show();
}

}  // namespace

gfx::ImageRef KestrovaViewController::get_image_to_save() const
{
    return m_selected_image ? m_selected_image : m_iv->image();
}

void KestrovaViewController::on_btn_save_result()
{
    if (!m_selected_image)
        return;
    if (applyOpenPreviewFirst(&KestrovaViewController::on_btn_save_result))
        return;
    select_image_service();
}

void KestrovaViewController::on_btn_save_result_in_preview()
{
    if (m_selected_image)
        select_image_service();
}

void KestrovaViewController::select_image_service()
{
    auto chooser = std::make_shared<ImageServiceSelectViewController>();
    m_image_service_select_vc = chooser;
    chooser->setImage(get_image_to_save());
    chooser->setDelegate(handOffDelegate());
    chooser->setModalTransitionStyle(ui::ModalTransitionStyle::CrossDissolve);
    // The chooser's veil dims the photo being shared, which stays behind it.
    chooser->setModalPresentationStyle(ui::ModalPresentationStyle::OverCurrentContext);
    setModalPresentationStyle(ui::ModalPresentationStyle::CurrentContext);
    presentViewController(chooser, true);
}

void KestrovaViewController::imageServiceSelectViewControllerDidCancel(ImageServiceSelectViewController& /*chooser*/)
{
    dismissViewController(true);
    m_image_service_select_vc = nullptr;
}

void KestrovaViewController::image_service_select_view_controller(ImageServiceSelectViewController& chooser,
                                                                  const gfx::ImageRef& image)
{
    if (!svc::MailComposeViewController::canSendMail()) {
        ui::AlertView::create("", "You have no email account", {}, "OK")->show();
        return;
    }
    if (!image)
        return;
    auto jpeg = gfx::encodeJPEG(*image->uprightBitmap(), kMailJPEGQuality);
    if (!jpeg) {
        fnd::log("the image was not mailed: " + jpeg.error().localizedDescription());
        ui::AlertView::create("", jpeg.error().localizedDescription(), {}, "OK")->show();
        return;
    }
    auto composer = std::make_shared<svc::MailComposeViewController>();
    composer->setMailComposeDelegate(handOffDelegate());
    composer->addAttachmentData(std::move(*jpeg), std::string(kMailAttachmentType), std::string(kMailAttachmentName));
    composer->setMessageBody(mailBody(), true);
    composer->setModalPresentationStyle(ui::ModalPresentationStyle::FormSheet);
    chooser.presentViewController(composer, true);
}

void KestrovaViewController::mailComposeController(svc::MailComposeViewController& composer,
                                                   svc::MailComposeResult /*result*/,
                                                   const std::optional<fnd::Error>& /*error*/)
{
    composer.dismissViewController(true);
}

void KestrovaViewController::image_editor_view_controller_on_save(ImageEditorViewController& /*editor*/,
                                                                  const gfx::ImageRef& image, bool /*imageHasChanged*/)
{
    if (!image)
        return;
    if (m_metadataForCurrentImage.isDictionary() && m_metadataForCurrentImage.count() > 0) {
        svc::AssetsLibrary().writeImageToSavedPhotosAlbum(image->bitmap(), m_metadataForCurrentImage,
                                                          showAlbumSaveOutcome);
        return;
    }
    // The plain save is told like the other, once it is done: a write that
    // failed must not have been announced as saved.
    svc::imageWriteToSavedPhotosAlbum(image, showAlbumSaveOutcome);
}
