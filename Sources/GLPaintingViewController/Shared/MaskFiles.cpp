#include "GLPaintingViewController/Shared/MaskFiles.h"

#include "foundation/FileManager.h"
#include "foundation/Paths.h"

std::string glPaintingFolderPath()
{
    return fnd::Paths::appendingPathComponent(fnd::Paths::libraryDirectory(), kGLPaintingFolderName);
}

std::string maskFolderPath(std::string_view folderName)
{
    return fnd::Paths::appendingPathComponent(glPaintingFolderPath(), folderName);
}

std::string maskFilePath(MaskFile file)
{
    switch (file) {
    case MaskFile::CurrentMask:
        return fnd::Paths::appendingPathComponent(maskFolderPath(kUserMasksFolderName), kCurrentMaskFileName);
    case MaskFile::CurrentMaskImage: return maskFilePath(MaskFile::CurrentMask) + std::string(kMaskImageCopySuffix);
    case MaskFile::RecentMask:
        return fnd::Paths::appendingPathComponent(maskFolderPath(kSystemMasksFolderName), kRecentMaskFileName);
    }
    return {};
}

fnd::Result<void> deleteMaskFile(MaskFile file)
{
    const std::string path = maskFilePath(file);
    bool isDirectory = false;
    // A folder where the mask should be is not the mask: removing it would
    // take whatever is inside with it.
    if (fnd::FileManager::fileExists(path, &isDirectory) && isDirectory)
        return fnd::Error::make(fnd::FileManager::kErrorDomain, fnd::FileManager::WriteUnknownError,
                                "not a mask file but a folder: " + path);
    auto removed = fnd::FileManager::removeItem(path);
    if (!removed && removed.error().code == fnd::FileManager::NoSuchFileError)
        return {};
    return removed;
}
