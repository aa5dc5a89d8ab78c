// The starting image: stored when the editor opens, read back by Undo.

#include "ImageEditorViewController/Editor/ImageEditorFileStep.h"
#include "ImageEditorViewController/Editor/ImageEditorViewController.h"

#include "foundation/FileManager.h"
#include "foundation/Log.h"
#include "foundation/Paths.h"

namespace {

constexpr float kUndoImageQuality = 0.9f;

// The whole file or nothing under its name: a crash in the middle of a write
// must not cost the picture Undo returns to.
bool write_undo_image(const gfx::ImageRef& image, const std::string& path)
{
    auto jpeg = image->jpegRepresentation(kUndoImageQuality);
    if (!jpeg.ok()) {
        fnd::log("ImageEditor: cannot encode the starting image: " + jpeg.error().localizedDescription());
        return false;
    }
    auto written = fnd::FileManager::writeFileAtomically(path, std::span<const uint8_t>(*jpeg));
    if (!written.ok()) {
        fnd::log("ImageEditor: cannot store the starting image in " + path + ": " +
                 written.error().localizedDescription());
        return false;
    }
    return true;
}

// Null when the file is missing, empty or no picture (logged).
gfx::ImageRef read_undo_image(const std::string& path)
{
    auto decoded = gfx::Image::decodeFile(path);
    if (!decoded.ok()) {
        fnd::log("ImageEditor: no starting image to return to in " + path + ": " +
                 decoded.error().localizedDescription());
        return nullptr;
    }
    return *decoded;
}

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
        "UndoImageWrite", [image, path = undo_get_image_path()] { return write_undo_image(image, path); },
        weakSelf<ImageEditorViewController>(), [](ImageEditorViewController&, bool) {});
}

void ImageEditorViewController::undo_get_image()
{
    run_file_step<gfx::ImageRef, ImageEditorViewController>(
        "UndoImageRead", [path = undo_get_image_path()] { return read_undo_image(path); },
        weakSelf<ImageEditorViewController>(),
        [](ImageEditorViewController& editor, gfx::ImageRef image) {
            if (image)
                editor.reset(image);
            editor.stop_waiting();
        });
}
