#pragma once

#include <optional>
#include <string>
#include <vector>

namespace thumbs {

// Lays the thumbnail files out in their order, up to twelve to a row, on
// one PNG, to look at them all at once. Nothing when the sheet was written,
// else why not.
std::optional<std::string> writeContactSheet(const std::vector<std::string>& thumbnailPaths,
                                             const std::string& sheetPath);

}  // namespace thumbs
