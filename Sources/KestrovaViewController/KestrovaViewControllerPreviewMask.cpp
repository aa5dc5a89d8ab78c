// A finished preview seen through the painted mask while the toolbar's mask
// switch is on.

#include "KestrovaViewController/KestrovaViewController.h"

#include "GLPaintingViewController/Shared/MaskFiles.h"
#include "GLPaintingViewController/Utils/ServiceUtils.h"
#include "ImageEditorViewController/FilterPreviewVC.h"

gfx::ImageRef KestrovaViewController::previewThroughMask(const gfx::ImageRef& result)
{
    FilterPreviewVC* panel = m_filter_preview_vc.get();
    if (!panel || !panel->applyMask() || !result || !m_selected_image)
        return result;
    const ui::Size size = result->size();
    // The reduced working image and mask are made once for the toolbar, and
    // again only for a preview of another size (another kind of effect).
    if (!panel->scaledOrigin() || panel->scaledOrigin()->size() != size) {
        const gfx::ImageRef mask = gfx::Image::fromFile(maskFilePath(MaskFile::CurrentMaskImage));
        if (!mask) {
            // Without the mask's picture nothing can be blended: the whole
            // effect shows, and the switch turns off to say so.
            panel->buttonMaskTouch(nullptr);
            return result;
        }
        panel->setScaledOrigin(ServiceUtils::imageScaled(m_selected_image, float(size.width), float(size.height)));
        panel->setScaledMask(ServiceUtils::imageScaled(mask, float(size.width), float(size.height)));
    }
    const gfx::ImageRef blended = FilterPreviewVC::imageFromSoftwareRenderResultOfImageA(
        result, panel->scaledOrigin(), panel->scaledMask(), panel->reverseMask());
    return blended ? blended : result;
}
