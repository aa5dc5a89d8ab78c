#pragma once

#include <string>
#include <vector>

// The extensions of the audio and video files the platform plays, as lists
// and joined with ",". Kept with the file list, which lists images only.
class VTiPhoneOSFileExtensions {
public:
    static const std::vector<std::string>& supported_audio_file_extensions();
    static const std::vector<std::string>& supported_video_file_extensions();
    static std::string string_with_supported_audio_file_extensions();
    static std::string string_with_supported_video_file_extensions();
};

// The image types the Documents list shows.
inline constexpr const char* K_SUPPORTED_IMAGE_EXT_COMMA_SEPAR_LIST = "jpg,jpeg,png,gif,bmp";
