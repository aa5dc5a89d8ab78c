// The working image file: stored and read back in the background, so that a
// reset or an apply can wait for the picture it works on.

#include "ImageEditorViewController/Editor/ImageEditorFileStep.h"
#include "ImageEditorViewController/Editor/ImageEditorImageFile.h"
#include "ImageEditorViewController/Editor/ImageEditorViewController.h"

#include "foundation/Paths.h"

namespace {

constexpr std::string_view kWorkingImage = "the working image";

}  // namespace

std::string ImageEditorViewController::get_main_image_path()
{
    return fnd::Paths::documentsDirectory() + std::string(kMainImageName);
}

std::string ImageEditorViewController::parked_image_path()
{
    return fnd::Paths::documentsDirectory() + std::string(kParkedImageName);
}

void ImageEditorViewController::save_main_image()
{
    if (!m_image)
        return;
    m_is_main_image_saved = 0;
    run_file_step<bool, ImageEditorViewController>(
        "MainImageWrite",
        [image = m_image, path = get_main_image_path()] {
            return store_image_file(encoded_image_or_logged(image->pngRepresentation(), kWorkingImage), path,
                                    kWorkingImage);
        },
        weakSelf<ImageEditorViewController>(),
        [](ImageEditorViewController& editor, bool) {
            editor.m_is_main_image_saved = 1;
            if (!editor.m_is_applying_changes)
                editor.hide_progress();
        });
}

void ImageEditorViewController::wait_for_main_image(bool reset_tool, bool apply)
{
    m_need_continue_reset_tool = reset_tool;
    m_need_continue_apply_touched = apply;
}

void ImageEditorViewController::load_main_image()
{
    run_file_step<gfx::ImageRef, ImageEditorViewController>(
        "MainImageRead", [path = get_main_image_path()] { return read_image_file(path, "working image to read back"); },
        weakSelf<ImageEditorViewController>(),
        [](ImageEditorViewController& editor, gfx::ImageRef image) {
            if (!image)
                return;
            // Not through the setter: the preview and the adjuster keep their pictures.
            editor.m_image = std::move(image);
            if (editor.m_need_continue_reset_tool && editor.image_adjuster_) {
                editor.m_need_continue_reset_tool = false;
                editor.continue_reset_tool(true);
            } else if (editor.m_need_continue_apply_touched) {
                editor.m_need_continue_apply_touched = false;
                editor.continue_apply_touched(true);
            }
        });
}
