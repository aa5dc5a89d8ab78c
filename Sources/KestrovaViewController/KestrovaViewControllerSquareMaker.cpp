// The square maker's answer: the photo it was given, and the square cut from
// it when there is one, continue the load as the working image; its Cancel
// goes back to where the photo came from.

#include "KestrovaViewController/KestrovaViewController.h"

void KestrovaViewController::squareImageMakerControllerDidFinish(SquareImageMakerController& controller)
{
    if (&controller == m_squareImageMakerController.get())
        closeSquareImageMaker();
}

void KestrovaViewController::squareImageMakerControllerDidFinish(SquareImageMakerController& controller,
                                                                 const gfx::ImageRef& originalImage,
                                                                 const gfx::ImageRef& croppedImage)
{
    if (&controller != m_squareImageMakerController.get())
        return;
    m_fhotoFrom = kFromSquareMaker;
    undo_reset();
    gfx::ImageRef image = originalImage;
    if (croppedImage) {
        // The whole photo is the first step, the square the second.
        undo_save_image(originalImage);
        image = croppedImage;
    }
    continueDidFinishPicker(image);
    closeSquareImageMaker();
}

void KestrovaViewController::closeSquareImageMaker()
{
    if (!m_squareImageMakerController)
        return;
    ui::View::animate(
        0.5, [maker = m_squareImageMakerController] { maker->view()->setAlpha(0); },
        [weak = weakSelf<KestrovaViewController>()](bool) {
            if (auto self = weak.lock())
                self->closeSquareImageMakerAnimationEnded();
        });
}

void KestrovaViewController::closeSquareImageMakerAnimationEnded()
{
    if (!m_squareImageMakerController)
        return;
    m_squareImageMakerController->setDelegate({});
    m_squareImageMakerController->view()->removeFromSuperview();
    // Reopened while the screen is still held, so the start view stays hidden
    // instead of flashing up behind the list; dropped only afterwards.
    reopenPhotoSource();
    m_squareImageMakerController = nullptr;
}

// Cancel goes back to where the photo came from; a finished square (source
// kFromSquareMaker) reopens nothing.
void KestrovaViewController::reopenPhotoSource()
{
    if (m_fhotoFrom == kFromDocuments)
        loadFromDocuments();
    else if (m_fhotoFrom == kFromLibrary)
        on_btn_import_from_library();
    else if (m_fhotoFrom == kFromCamera)
        takePhotoButtonTouch();
}
