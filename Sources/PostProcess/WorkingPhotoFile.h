#pragma once

#include "graphics/Image.h"
#include "graphics/ImageCodec.h"

#include "foundation/Error.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// A photo file made into the working image, the picture the effects run on:
// refused from its header when it is too large for the device, otherwise
// decoded at the smallest scale that still covers the working size, resized
// exactly to it and turned upright. Pure: safe on any thread, so the main
// screen runs it off the main thread. The main screen and the apply_effect
// program load through it.

inline constexpr std::string_view kWorkingPhotoErrorDomain = "KestrovaWorkingPhoto";
enum WorkingPhotoError {
    // The longer side is at or above the loading limit.
    WorkingPhotoTooLargeError = 1,
    // The file cannot be read or decoded (the description says why and where).
    WorkingPhotoUnreadableError = 2,
};

// What the user reads when a photo reaches the loading limit.
inline constexpr const char* kWorkingPhotoTooLargeMessage =
    "Sorry, the resolution of this image is too large to be processed";

// The limits on a computer (the device table's row for every machine that is
// not one of the tablets or phones it names), longer sides in pixels.
inline constexpr int kComputerLoadingLimit = 7000;
inline constexpr int kComputerWorkingMaximum = 2048;

// The stored longer side S' is refused when S' >= loadingLimit. Otherwise the
// result is upright (orientation Up, scale 1) and has the size a whole decode
// fitted with scaleAndRotateImage to S = min(S', workingMaximum) has: the
// longer side S, the other side following the stored aspect, truncated.
fnd::Result<gfx::ImageRef> loadWorkingPhotoFile(const std::string& path, int loadingLimit, int workingMaximum);
// The same for a file's bytes already read; `path` names the file in errors.
fnd::Result<gfx::ImageRef> loadWorkingPhoto(std::span<const uint8_t> bytes, const std::string& path, int loadingLimit,
                                            int workingMaximum);
// The refusal at the loading limit alone, from the header's size.
fnd::Result<void> checkWorkingPhotoSize(const gfx::ImageInfo& info, const std::string& path, int loadingLimit);
