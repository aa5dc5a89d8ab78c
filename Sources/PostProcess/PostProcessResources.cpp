#include "PostProcess/PostProcessResources.h"

#include "foundation/FileManager.h"
#include "foundation/Paths.h"

#include <cstdlib>

std::optional<std::string> PostProcessResourcePath(std::string_view name, std::string_view type)
{
    if (name.empty())
        return std::nullopt;
    const char* env = std::getenv("KESTROVA_RESOURCES");
    const std::string folder = env && *env ? env : "resources";
    std::string file(name);
    if (!type.empty())
        file += "." + std::string(type);
    const std::string path = fnd::Paths::appendingPathComponent(folder, file);
    bool isDirectory = false;
    if (fnd::FileManager::fileExists(path, &isDirectory) && !isDirectory)
        return path;
    return std::nullopt;
}
