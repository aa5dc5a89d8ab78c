// Forgetting the painted mask after an apply, an undo or a new photo.

#include "KestrovaViewController/KestrovaViewController.h"

#include "GLPaintingViewController/Shared/MaskFiles.h"
#include "GLPaintingViewController/Shared/TextureDirection.h"
#include "ImageEditorViewController/FilterPreviewVC.h"

#include "foundation/FileManager.h"
#include "foundation/Log.h"
#include "foundation/UserDefaults.h"

namespace {

void deleteMaskFileLogged(MaskFile file)
{
    if (auto deleted = deleteMaskFile(file); !deleted)
        fnd::log("the painted mask was not deleted: " + deleted.error().localizedDescription());
}

}  // namespace

bool KestrovaViewController::isDrawingMaskPresent()
{
    return fnd::FileManager::fileExists(maskFilePath(MaskFile::CurrentMask)) &&
        gfx::Image::fromFile(maskFilePath(MaskFile::CurrentMaskImage)) != nullptr;
}

void KestrovaViewController::_removeDrawingMask()
{
    // The mask file goes first: it alone says a mask is in force, so a stop
    // between the two deletions leaves no mask rather than one without a picture.
    deleteMaskFileLogged(MaskFile::CurrentMask);
    deleteMaskFileLogged(MaskFile::CurrentMaskImage);
    if (m_tool != kToolNone && m_tool != kToolPreview && m_tool != kToolAdjust)
        deleteMaskFileLogged(MaskFile::RecentMask);
    g_tex_direction = 0;
    fnd::UserDefaults& defaults = fnd::UserDefaults::standard();
    defaults.setBool(false, kMaskEnabledKey);
    defaults.setBool(false, kReversedMaskKey);
    defaults.setBool(false, k_Need_To_Load_Undo);
    defaults.setInteger(0, k_Current_Undo_Index);
    defaults.synchronize();
}
