// The starting image: stored when the editor opens, read back by Undo.

#include "ImageEditorViewController/Editor/ImageEditorFileStep.h"
#include "ImageEditorViewController/Editor/ImageEditorImageFile.h"
#include "ImageEditorViewController/Editor/ImageEditorViewController.h"

#include "foundation/Paths.h"

namespace {

constexpr float kUndoImageQuality = 0.9f;
constexpr std::string_view kStartingImage = "the starting image";

}  // namespace

std::string ImageEditorViewController::undo_get_image_path()
{
    return fnd::Paths::documentsDirectory() + std::string(kUndoImageName);
}

void ImageEditorViewController::undo_save_image(const gfx::ImageRef& image)
{
    if (!image)
        return;
    run_file_step<bool, ImageEditorViewController>(
        "UndoImageWrite",
        [image, path = undo_get_image_path()] {
            return store_image_file(
                encoded_image_or_logged(image->jpegRepresentation(kUndoImageQuality), kStartingImage), path,
                kStartingImage);
        },
        weakSelf<ImageEditorViewController>(), [](ImageEditorViewController&, bool) {});
}

void ImageEditorViewController::undo_get_image()
{
    run_file_step<gfx::ImageRef, ImageEditorViewController>(
        "UndoImageRead",
        [path = undo_get_image_path()] { return read_image_file(path, "starting image to return to"); },
        weakSelf<ImageEditorViewController>(),
        [](ImageEditorViewController& editor, gfx::ImageRef image) {
            if (image)
                editor.reset(image);
            editor.stop_waiting();
        });
}
