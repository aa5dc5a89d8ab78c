#include "facebook/picker/VTPictures.h"

#include "facebook/picker/VTFacebookImagePickerBaseController.h"

#include "foundation/FileManager.h"
#include "foundation/Paths.h"

gfx::ImageRef VTDecodedPicture(const fnd::Data* data)
{
    if (!data)
        return nullptr;
    auto image = gfx::Image::decode(*data);
    return image ? *image : nullptr;
}

gfx::ImageRef VTPictureInFolder(std::string_view folder, std::string_view id)
{
    if (!VTFacebookImagePickerBaseController::isSafeFileName(id))
        return nullptr;
    const std::string path = fnd::Paths::appendingPathComponent(folder, id);
    if (!fnd::FileManager::fileExists(path))
        return nullptr;
    auto image = gfx::Image::decodeFile(path);
    return image ? *image : nullptr;
}
