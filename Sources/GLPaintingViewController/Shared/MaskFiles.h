#pragma once

#include "foundation/Error.h"

#include <string>
#include <string_view>

// The painter's mask files and undo keys, as the screens that read them know
// them: the main screen tests whether a mask is in force, blends through its
// JPEG copy and discards the mask; the effect toolbar blends its preview
// through the same copy. Only the painter writes them. Kept here, without GL,
// so those screens need not link the painter.
//
// Every file lies in the painter's folder of the application's Library folder
// (fnd::Paths::libraryDirectory(), which is what ServiceUtils::appLibraryDir()
// answers).

inline constexpr std::string_view kGLPaintingFolderName = "GLPaintingViewController";
inline constexpr std::string_view kUserMasksFolderName = "UserMasks";
inline constexpr std::string_view kSystemMasksFolderName = "SystemMasks";
// The user's mask: its existence alone means a mask is in force.
inline constexpr std::string_view kCurrentMaskFileName = "current.msk";
// Appended to the user mask's path: the mask as a JPEG at the picture's size,
// whose red channel says how much of the effect shows.
inline constexpr std::string_view kMaskImageCopySuffix = ".x";
// The painter's last system mask.
inline constexpr std::string_view kRecentMaskFileName = "recent.msk";

// Bool: the painter reloads its stroke undo stack when it opens.
inline constexpr std::string_view k_Need_To_Load_Undo = "k_Need_To_Load_Undo";
// Integer: the painter's position in its stroke undo stack.
inline constexpr std::string_view k_Current_Undo_Index = "k_Current_Undo_Index";

enum class MaskFile {
    CurrentMask,       // "UserMasks"/"current.msk"
    CurrentMaskImage,  // "UserMasks"/"current.msk.x"
    RecentMask,        // "SystemMasks"/"recent.msk"
};

// The full path of the file. Creates no folder.
std::string maskFilePath(MaskFile file);

// Deletes the file. One that is not there is already deleted, so that is
// success; any other failure (a folder in its place, no permission) is the
// error, naming the path.
fnd::Result<void> deleteMaskFile(MaskFile file);
