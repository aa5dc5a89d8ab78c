#pragma once

#include "graphics/Image.h"

class ImageEditorViewController;

// What the stand-alone image editor tells its owner. Every message is
// optional: the defaults do what the editor does when nobody answers.
class ImageEditorViewControllerDelegate {
public:
    virtual ~ImageEditorViewControllerDelegate() = default;

    // Done: the result image and whether it differs from the image the
    // editor was given (or last returned to).
    virtual void image_editor_view_controller_on_done(ImageEditorViewController& /*editor*/,
                                                      const gfx::ImageRef& /*image*/, bool /*has_changed*/)
    {
    }
    // The editor's album save has finished.
    virtual void image_editor_view_controller_on_save(ImageEditorViewController& /*editor*/,
                                                      const gfx::ImageRef& /*image*/, bool /*has_changed*/)
    {
    }
    // The editor offers the album save only to an owner that hears of it.
    virtual bool respondsToImageEditorViewControllerOnSave() const { return false; }
    virtual void image_editor_view_controller_on_cancel(ImageEditorViewController& /*editor*/) {}
};
