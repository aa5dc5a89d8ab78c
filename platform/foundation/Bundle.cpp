#include "foundation/Bundle.h"

#include "foundation/ApplicationName.h"
#include "foundation/FileManager.h"
#include "foundation/Log.h"
#include "foundation/Paths.h"
#include "foundation/PropertyList.h"

#include <algorithm>
#include <cstdlib>
#include <limits.h>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

#ifndef KESTROVA_SOURCE_DIR
#define KESTROVA_SOURCE_DIR ""
#endif

namespace fnd {

namespace {

bool isFolder(const std::string& path)
{
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool isRegularFile(const std::string& path)
{
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// A relative path that stays inside the folder it is joined to.
bool staysInside(std::string_view relative)
{
    if (!relative.empty() && relative.front() == '/')
        return false;
    size_t start = 0;
    while (start <= relative.size()) {
        size_t end = relative.find('/', start);
        if (end == std::string_view::npos)
            end = relative.size();
        if (relative.substr(start, end - start) == "..")
            return false;
        start = end + 1;
    }
    return true;
}

std::string join(std::string_view root, std::string_view subdirectory, std::string_view fileName)
{
    std::string path(root);
    if (!subdirectory.empty())
        path = Paths::appendingPathComponent(path, subdirectory);
    return Paths::appendingPathComponent(path, fileName);
}

std::string fileNameFor(std::string_view name, std::string_view type)
{
    while (!type.empty() && type.front() == '.')
        type.remove_prefix(1);
    if (type.empty())
        return std::string(name);
    return std::string(name) + "." + std::string(type);
}

std::vector<std::string> defaultRoots()
{
    std::vector<std::string> roots;
    // The generated bundle sits in the build folder; programs live in it or
    // one or two folders below it (app/, tests/<suite>/).
    std::string folder = Paths::deletingLastPathComponent(Bundle::executablePath());
    for (int level = 0; level < 3 && !folder.empty(); ++level) {
        std::string candidate = folder + "/bundle";
        if (isFolder(candidate)) {
            roots.push_back(candidate);
            break;
        }
        if (folder == "/")
            break;
        folder = Paths::deletingLastPathComponent(folder);
    }
    std::string source = KESTROVA_SOURCE_DIR;
    if (!source.empty() && isFolder(source + "/resources"))
        roots.push_back(source + "/resources");
    return roots;
}

}  // namespace

Bundle& Bundle::main()
{
    static Bundle* bundle = new Bundle();  // never destroyed: used until the very end
    return *bundle;
}

void Bundle::setResourceRoots(std::vector<std::string> roots)
{
    std::lock_guard guard(lock_);
    programRoots_ = std::move(roots);
}

void Bundle::addResourceRoot(std::string root)
{
    std::lock_guard guard(lock_);
    programRoots_.push_back(std::move(root));
}

std::vector<std::string> Bundle::resourceRoots() const
{
    if (const char* environment = std::getenv("KESTROVA_RESOURCES"); environment && *environment) {
        std::vector<std::string> roots;
        std::string_view list(environment);
        size_t start = 0;
        while (start <= list.size()) {
            size_t end = list.find(':', start);
            if (end == std::string_view::npos)
                end = list.size();
            if (end > start)
                roots.emplace_back(list.substr(start, end - start));
            start = end + 1;
        }
        if (!roots.empty())
            return roots;
    }
    {
        std::lock_guard guard(lock_);
        if (!programRoots_.empty())
            return programRoots_;
    }
    return defaultRoots();
}

std::string Bundle::resourcePath() const
{
    auto roots = resourceRoots();
    return roots.empty() ? std::string() : roots.front();
}

std::string Bundle::executablePath()
{
    char buffer[PATH_MAX];
    ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (length <= 0)
        return {};
    return std::string(buffer, static_cast<size_t>(length));
}

std::optional<std::string> Bundle::pathForResource(std::string_view name, std::string_view type,
                                                   std::string_view subdirectory) const
{
    std::string fileName = fileNameFor(name, type);
    if (name.empty() || !staysInside(fileName) || !staysInside(subdirectory))
        return std::nullopt;
    for (const std::string& root : resourceRoots()) {
        std::string path = join(root, subdirectory, fileName);
        if (isRegularFile(path))
            return path;
    }
    return std::nullopt;
}

std::vector<std::string> Bundle::pathsForResourcesOfType(std::string_view type, std::string_view subdirectory) const
{
    std::vector<std::string> paths;
    if (!staysInside(subdirectory))
        return paths;
    while (!type.empty() && type.front() == '.')
        type.remove_prefix(1);
    std::set<std::string> seen;
    for (const std::string& root : resourceRoots()) {
        std::string folder = subdirectory.empty() ? root : Paths::appendingPathComponent(root, subdirectory);
        auto names = FileManager::contentsOfDirectory(folder);
        if (!names)
            continue;
        for (const std::string& fileName : *names) {
            if (!type.empty() && Paths::pathExtension(fileName) != type)
                continue;
            std::string path = Paths::appendingPathComponent(folder, fileName);
            if (isRegularFile(path) && seen.insert(fileName).second)
                paths.push_back(path);
        }
    }
    std::sort(paths.begin(), paths.end(), [](const std::string& a, const std::string& b) {
        return Paths::lastPathComponent(a) < Paths::lastPathComponent(b);
    });
    return paths;
}

std::optional<Bundle::ImageResource> Bundle::pathForImageResource(std::string_view name, std::string_view type,
                                                                  double screenScale) const
{
    std::string base(name);
    std::string extension(type);
    while (!extension.empty() && extension.front() == '.')
        extension.erase(0, 1);
    if (extension.empty()) {
        extension = Paths::pathExtension(base);
        base = Paths::deletingPathExtension(base);
    }
    // A name given with its variant already is looked up as it is.
    for (const char* suffix : {"@2x", "_ipad"})
        if (base.size() > std::string_view(suffix).size() && base.ends_with(suffix)) {
            auto path = pathForResource(base, extension);
            if (!path)
                return std::nullopt;
            return ImageResource{std::move(*path), std::string_view(suffix) == "@2x" ? 2.0 : 1.0};
        }
    if (base.empty() || !staysInside(base))
        return std::nullopt;

    struct Candidate {
        std::string name;
        double scale;
    };
    std::vector<Candidate> candidates;
    const Candidate doubleScale[] = {{base + "_ipad@2x", 2.0}, {base + "@2x", 2.0}};
    const Candidate singleScale[] = {{base + "_ipad", 1.0}, {base, 1.0}};
    // The screen's own scale first; the other one rather than nothing.
    if (screenScale >= 2.0) {
        candidates.assign(std::begin(doubleScale), std::end(doubleScale));
        candidates.insert(candidates.end(), std::begin(singleScale), std::end(singleScale));
    } else {
        candidates.assign(std::begin(singleScale), std::end(singleScale));
        candidates.insert(candidates.end(), std::begin(doubleScale), std::end(doubleScale));
    }
    for (const std::string& root : resourceRoots())
        for (const Candidate& candidate : candidates) {
            std::string path = join(root, {}, fileNameFor(candidate.name, extension));
            if (isRegularFile(path))
                return ImageResource{path, candidate.scale};
        }
    return std::nullopt;
}

Value Bundle::infoDictionary() const
{
    Value info = Value::dictionary({
        {"CFBundleShortVersionString", "1.0"},
        {"CFBundleVersion", "1"},
        {"CFBundleDisplayName", std::string(kApplicationName)},
        {"CFBundleName", std::string(kApplicationName)},
        {"CFBundleIdentifier", "com.kestrova.Kestrova"},
    });
    auto path = pathForResource("Info", "plist");
    if (!path)
        return info;
    auto file = PropertyList::propertyListWithContentsOfFile(*path);
    if (!file || !file->isDictionary()) {
        log("The bundle's information list is unusable: " +
            (file ? *path + " does not hold a dictionary" : file.error().localizedDescription()));
        return info;
    }
    for (const auto& [key, value] : file->dictionaryValue())
        info.set(key, value);
    return info;
}

Value Bundle::objectForInfoDictionaryKey(std::string_view key) const { return infoDictionary()[key]; }

std::string Bundle::localizedStringForKey(std::string_view key, std::string_view value, std::string_view) const
{
    return std::string(value.empty() ? key : value);
}

std::string localizedString(std::string_view key) { return Bundle::main().localizedStringForKey(key); }

}  // namespace fnd
