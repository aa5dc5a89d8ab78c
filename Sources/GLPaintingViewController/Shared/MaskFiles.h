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
// The mask of a landscape picture; "UserMasks" then holds a stretched copy.
inline constexpr std::string_view kUserMasksLandscapeFolderName = "UserMasksLandscape";
// One raw mask file per undo step, "mask<n>.msk".
inline constexpr std::string_view kUndoMasksStackFolderName = "UndoMasksStack";
// Made and left empty, as the painter always has.
inline constexpr std::string_view kSystemMasksPreviewsFolderName = "SystemMasksPreviews";
inline constexpr std::string_view kUserMasksPreviewsFolderName = "UserMasksPreviews";
// In the painter's folder: the undo steps' records, a property list written on Done.
inline constexpr std::string_view kUndoActionsFileName = "undoActions";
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

// The dimensions of the last stored mask (numbers): the raw file's sides and
// pixel format, and the picture's size in whole points.
inline constexpr std::string_view k_default_mask_width = "k_default_mask_width";
inline constexpr std::string_view k_default_mask_height = "k_default_mask_height";
inline constexpr std::string_view k_default_mask_pixel_format = "k_default_mask_pixel_format";
inline constexpr std::string_view k_default_mask_size_width = "k_default_mask_size_width";
inline constexpr std::string_view k_default_mask_size_height = "k_default_mask_size_height";

enum class MaskFile {
    CurrentMask,       // "UserMasks"/"current.msk"
    CurrentMaskImage,  // "UserMasks"/"current.msk.x"
    RecentMask,        // "SystemMasks"/"recent.msk"
};

// The painter's folder, and a folder in it. Create nothing.
std::string glPaintingFolderPath();
std::string maskFolderPath(std::string_view folderName);

// The full path of the file. Creates no folder.
std::string maskFilePath(MaskFile file);

// Deletes the file. One that is not there is already deleted, so that is
// success; any other failure (a folder in its place, no permission) is the
// error, naming the path.
fnd::Result<void> deleteMaskFile(MaskFile file);
