#include "foundation/Paths.h"

#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fnd {

namespace {

std::string environment(const char* name)
{
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

// XDG variables count only when they hold an absolute path; anything else is
// treated as unset, as the base-directory rules ask.
std::string absoluteEnvironment(const char* name)
{
    std::string value = environment(name);
    return (!value.empty() && value.front() == '/') ? value : std::string();
}

std::string stripTrailingSlashes(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

std::string kestrovaHome() { return stripTrailingSlashes(absoluteEnvironment("KESTROVA_HOME")); }

// Standard folders exist whenever they are asked for, as on the device.
// Failure is left to the caller's own operation, which names the path.
const std::string& ensureFolder(const std::string& path)
{
    std::error_code ignored;
    std::filesystem::create_directories(path, ignored);
    return path;
}

std::string dataHome()
{
    std::string data = absoluteEnvironment("XDG_DATA_HOME");
    return data.empty() ? Paths::homeDirectory() + "/.local/share" : stripTrailingSlashes(data);
}

std::string configHome()
{
    std::string config = absoluteEnvironment("XDG_CONFIG_HOME");
    return config.empty() ? Paths::homeDirectory() + "/.config" : stripTrailingSlashes(config);
}

// The pictures folder as the desktop's user-dirs file names it:
// XDG_PICTURES_DIR="$HOME/Pictures". Empty when the file or line is missing.
std::string picturesFromUserDirsFile()
{
    std::ifstream in(configHome() + "/user-dirs.dirs");
    std::string line;
    const std::string key = "XDG_PICTURES_DIR=";
    while (std::getline(in, line)) {
        size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line.compare(start, key.size(), key) != 0)
            continue;
        std::string value = line.substr(start + key.size());
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        if (value.rfind("$HOME", 0) == 0)
            value = Paths::homeDirectory() + value.substr(5);
        return (!value.empty() && value.front() == '/') ? stripTrailingSlashes(value) : std::string();
    }
    return {};
}

// The user's pictures folder: $XDG_PICTURES_DIR, else the user-dirs file's
// entry, else ~/Pictures.
std::string desktopPicturesFolder()
{
    std::string pictures = stripTrailingSlashes(absoluteEnvironment("XDG_PICTURES_DIR"));
    if (pictures.empty())
        pictures = picturesFromUserDirsFile();
    if (pictures.empty())
        pictures = Paths::homeDirectory() + "/Pictures";
    return pictures;
}

bool isPrivateFolderOfOurs(const std::string& path)
{
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0)
        return false;
    return S_ISDIR(info.st_mode) && info.st_uid == geteuid() && (info.st_mode & 0077) == 0;
}

}  // namespace

std::string Paths::homeDirectory()
{
    std::string home = absoluteEnvironment("HOME");
    if (!home.empty())
        return stripTrailingSlashes(home);
    if (const passwd* entry = getpwuid(geteuid()); entry && entry->pw_dir && entry->pw_dir[0] == '/')
        return stripTrailingSlashes(entry->pw_dir);
    return "/";
}

std::string Paths::libraryDirectory()
{
    std::string root = kestrovaHome();
    if (!root.empty())
        return ensureFolder(root + "/Library");
    return ensureFolder(dataHome() + "/kestrova");
}

std::string Paths::contactsDirectory()
{
    std::string root = kestrovaHome();
    return root.empty() ? dataHome() + "/contacts" : root + "/Contacts";
}

std::string Paths::cachesDirectory() { return ensureFolder(libraryDirectory() + "/Caches"); }

std::string Paths::preferencesDirectory()
{
    std::string root = kestrovaHome();
    if (!root.empty())
        return ensureFolder(root + "/Preferences");
    return ensureFolder(configHome() + "/kestrova");
}

std::string Paths::documentsDirectory()
{
    std::string root = kestrovaHome();
    if (!root.empty())
        return ensureFolder(root + "/Documents");
    return ensureFolder(desktopPicturesFolder() + "/Kestrova");
}

std::string Paths::picturesDirectory()
{
    std::string root = kestrovaHome();
    if (!root.empty())
        return ensureFolder(root + "/Pictures");
    return ensureFolder(desktopPicturesFolder());
}

std::string Paths::temporaryDirectory()
{
    std::string root = kestrovaHome();
    if (!root.empty())
        return ensureFolder(root + "/tmp");

    std::string base = stripTrailingSlashes(absoluteEnvironment("TMPDIR"));
    if (base.empty())
        base = "/tmp";
    // A fixed per-user name under a shared folder could be planted by someone
    // else (a symlink or a folder others can write); it is used only when it
    // is a real folder of ours that nobody else can enter. Otherwise the
    // process makes its own fresh folder and keeps it.
    std::string path = base + "/kestrova-" + std::to_string(geteuid());
    mkdir(path.c_str(), 0700);
    struct stat info {};
    if (lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == geteuid() &&
        (info.st_mode & 0777) != 0700)
        chmod(path.c_str(), 0700);  // ours, but opened up (an old folder, an odd umask)
    if (isPrivateFolderOfOurs(path))
        return path;

    static std::mutex lock;
    static std::string fallback;
    std::lock_guard guard(lock);
    if (fallback.empty() || !isPrivateFolderOfOurs(fallback)) {
        std::string pattern = path + "-XXXXXX";
        if (mkdtemp(pattern.data()))
            fallback = pattern;
        else
            return path;  // nothing better exists; the caller's operation reports the failure
    }
    return fallback;
}

std::string Paths::appendingPathComponent(std::string_view folder, std::string_view component)
{
    std::string result(folder);
    while (!component.empty() && component.front() == '/')
        component.remove_prefix(1);
    if (result.empty())
        return std::string(component);
    if (result.back() != '/')
        result += '/';
    result += component;
    return result;
}

std::string Paths::lastPathComponent(std::string_view path)
{
    while (path.size() > 1 && path.back() == '/')
        path.remove_suffix(1);
    size_t slash = path.rfind('/');
    if (slash == std::string_view::npos || path.size() == 1)
        return std::string(path);
    return std::string(path.substr(slash + 1));
}

std::string Paths::deletingLastPathComponent(std::string_view path)
{
    while (path.size() > 1 && path.back() == '/')
        path.remove_suffix(1);
    size_t slash = path.rfind('/');
    if (slash == std::string_view::npos)
        return {};
    if (slash == 0)
        return "/";
    return std::string(path.substr(0, slash));
}

std::string Paths::pathExtension(std::string_view path)
{
    std::string last = lastPathComponent(path);
    size_t dot = last.rfind('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 == last.size())
        return {};
    return last.substr(dot + 1);
}

std::string Paths::deletingPathExtension(std::string_view path)
{
    std::string extension = pathExtension(path);
    std::string trimmed(path);
    while (trimmed.size() > 1 && trimmed.back() == '/')
        trimmed.pop_back();
    if (extension.empty())
        return trimmed;
    return trimmed.substr(0, trimmed.size() - extension.size() - 1);
}

std::string Paths::expandingTildeInPath(std::string_view path)
{
    if (path == "~")
        return homeDirectory();
    if (path.size() >= 2 && path[0] == '~' && path[1] == '/')
        return homeDirectory() + std::string(path.substr(1));
    return std::string(path);
}

std::string Paths::abbreviatingWithTildeInPath(std::string_view path)
{
    const std::string home = homeDirectory();
    if (home == "/" || !path.starts_with(home))
        return std::string(path);
    const std::string_view rest = path.substr(home.size());
    if (rest.empty() || rest.front() == '/')
        return "~" + std::string(rest);
    return std::string(path);  // "/home/annex" is not under "/home/ann"
}

std::optional<int> Paths::numberInFileName(std::string_view name, std::string_view prefix, std::string_view suffix)
{
    if (name.size() <= prefix.size() + suffix.size() || !name.starts_with(prefix) || !name.ends_with(suffix))
        return std::nullopt;
    const std::string_view digits = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
    if (digits.front() < '0' || digits.front() > '9')
        return std::nullopt;  // from_chars would take a sign
    int number = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    if (error != std::errc() || end != digits.data() + digits.size())
        return std::nullopt;
    return number;
}

}  // namespace fnd
