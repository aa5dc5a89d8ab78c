#include "FileListWPreview/OneFile.h"

#include "foundation/DateFormatter.h"
#include "foundation/FileManager.h"
#include "foundation/Paths.h"
#include "foundation/StringUtils.h"

#include <algorithm>

namespace {

std::string extensionOf(const std::string& name)
{
    auto dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(dot + 1);
}

bool matchesMask(const std::string& extension, const std::vector<std::string>& extensions)
{
    return std::any_of(extensions.begin(), extensions.end(),
                       [&](const std::string& e) { return fnd::equalsCaseInsensitive(e, extension); });
}

}  // namespace

std::vector<OneFile> fileList(std::string_view folder, const std::optional<std::string>& mask)
{
    std::vector<std::string> extensions;
    if (mask)
        extensions = fnd::componentsSeparatedByString(*mask, ",");
    fnd::DateFormatter formatter(kFileListDateFormat);

    std::vector<OneFile> files;
    auto names = fnd::FileManager::contentsOfDirectory(folder);
    if (!names)
        return files;
    for (const auto& name : *names) {
        // A save in progress, or one a crash cut short, is not a file yet.
        if (fnd::FileManager::isTemporaryFileName(name))
            continue;
        OneFile entry;
        entry.filename = name;
        std::string path = fnd::Paths::appendingPathComponent(folder, name);
        // An entry whose attributes cannot be read counts as an empty file
        // with no date rather than vanishing from the list.
        if (auto attributes = fnd::FileManager::attributesOfItem(path)) {
            entry.date = formatter.stringFromDate(attributes->modificationDate);
            entry.dir = attributes->type == fnd::FileType::Directory;
            entry.filesize = static_cast<int>(static_cast<uint32_t>(attributes->size));
        }
        if (entry.dir)
            continue;
        entry.filetype = extensionOf(name);
        if (mask && !matchesMask(entry.filetype, extensions))
            continue;
        files.push_back(std::move(entry));
    }
    std::sort(files.begin(), files.end(),
              [](const OneFile& a, const OneFile& b) { return fileComparator(a, b, nullptr) < 0; });
    return files;
}

int countDir(std::string_view folder)
{
    auto names = fnd::FileManager::contentsOfDirectory(folder);
    return names ? static_cast<int>(names->size()) : 0;
}

int fileComparator(const OneFile& a, const OneFile& b, void*)
{
    if (a.dir != b.dir)
        return a.dir ? -1 : 1;
    return fnd::caseInsensitiveCompare(a.filename, b.filename);
}
