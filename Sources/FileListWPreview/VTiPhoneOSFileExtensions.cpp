#include "FileListWPreview/VTiPhoneOSFileExtensions.h"

#include "foundation/StringUtils.h"

const std::vector<std::string>& VTiPhoneOSFileExtensions::supported_audio_file_extensions()
{
    static const std::vector<std::string> list{"mp3", "aiff", "aif", "aifc", "m4a", "m4b", "m4p", "m4v",
                                               "m4r", "3gp",  "mp4", "aac",  "aa",  "wav", "wv"};
    return list;
}

const std::vector<std::string>& VTiPhoneOSFileExtensions::supported_video_file_extensions()
{
    static const std::vector<std::string> list{"mp4", "mov", "m4v"};
    return list;
}

std::string VTiPhoneOSFileExtensions::string_with_supported_audio_file_extensions()
{
    return fnd::componentsJoinedByString(supported_audio_file_extensions(), ",");
}

std::string VTiPhoneOSFileExtensions::string_with_supported_video_file_extensions()
{
    return fnd::componentsJoinedByString(supported_video_file_extensions(), ",");
}
