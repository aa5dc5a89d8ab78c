#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// One entry of a listed folder.
struct OneFile {
    std::string filename;
    // The text after the name's last "." as written (the whole name when it
    // has none); "dir" for a folder.
    std::string filetype;
    // The modification time as "MMM dd HH:mm"; empty when it cannot be read.
    std::string date;
    // Bytes (the low 32 bits of the size); for a folder, its entry count.
    int filesize = 0;
    bool dir = false;
};

inline constexpr const char* kFileListDateFormat = "MMM dd HH:mm";

// The files of a folder (not descending, folders left out) whose extension
// equals one of the comma-separated mask's ignoring case, sorted by
// fileComparator. Without a mask every file is listed, but for the hidden
// temporaries of saves not finished. A folder that cannot be read lists
// nothing.
std::vector<OneFile> fileList(std::string_view folder, const std::optional<std::string>& mask);

// The number of entries directly inside a folder; 0 when it cannot be read.
int countDir(std::string_view folder);

// Folders before files, then names ignoring case, ascending: negative, 0 or
// positive. The context is not read.
int fileComparator(const OneFile& a, const OneFile& b, void* context);
