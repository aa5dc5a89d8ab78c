// Whether opening another photo would throw work away, and the question
// asked before it does: every new photo, from whatever source, passes
// askBeforeReplacingPhoto before anything of the working one changes.

#include "KestrovaViewController/KestrovaViewController.h"

#include "ShareManager/UI/VTUIAlertView.h"

#include <utility>

namespace {

constexpr std::string_view kDiscardEditsTitle = "Discard the edited photo?";
constexpr std::string_view kDiscardEditsMessage =
    "Its edits have been neither saved nor shared. Opening another photo ends it and its undo history.";
constexpr std::string_view kDiscardEditsButton = "Discard";

}  // namespace

bool KestrovaViewController::hasUnkeptEdits() const
{
    // A step after the photo as loaded (an undone one waiting for Redo
    // counts too), and a working image no destination has kept since its
    // step was made.
    return m_selected_image && m_num_undo_imgs > 1 && m_kept_undo_img != m_cur_undo_img;
}

void KestrovaViewController::imageServiceSelectViewControllerDidKeepImage(const gfx::ImageRef& image)
{
    // A share that ends after the user went on editing kept an earlier picture.
    if (image && image == m_selected_image)
        m_kept_undo_img = m_cur_undo_img;
}

void KestrovaViewController::askBeforeReplacingPhoto(std::function<void(KestrovaViewController&)> load)
{
    if (!hasUnkeptEdits()) {
        load(*this);
        return;
    }
    auto weak = weakSelf<KestrovaViewController>();
    VTUIAlertView::showWithTitle(
        std::string(kDiscardEditsTitle), std::string(kDiscardEditsMessage), "Cancel",
        [weak] {
            if (auto self = weak.lock())
                self->keepWorkingPhoto();
        },
        std::string(kDiscardEditsButton),
        [weak, load = std::move(load)] {
            if (auto self = weak.lock())
                load(*self);
        });
}

void KestrovaViewController::keepWorkingPhoto()
{
    // The source's screen and the waiting view go; the photo, its history
    // and its metadata stay as they were.
    dismissPhotoPopover(true);
    if (presentedViewController())
        dismissModalViewControllerAnimated(true);
    endLoadWaiting();
}
