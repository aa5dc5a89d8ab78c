#include "foundation/Settings.h"

#include "foundation/Log.h"
#include "foundation/Paths.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <sys/stat.h>
#include <vector>

namespace fnd {

namespace {

std::string_view trimmedOfBlanks(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t' || text.front() == '\r'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

// What tells one state of the file from another without reading it: an
// edit in place changes the size or the modification time, a replacement
// (an editor's save by rename) the inode, a new home the path.
struct FileStamp {
    std::string path;
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};

    static FileStamp of(std::string path)
    {
        FileStamp stamp{std::move(path)};
        struct stat facts {};
        if (::stat(stamp.path.c_str(), &facts) != 0)
            return stamp;
        stamp.exists = true;
        stamp.device = facts.st_dev;
        stamp.inode = facts.st_ino;
        stamp.size = facts.st_size;
        stamp.modified = facts.st_mtim;
        return stamp;
    }
    bool operator==(const FileStamp& other) const
    {
        return path == other.path && exists == other.exists && device == other.device && inode == other.inode &&
            size == other.size && modified.tv_sec == other.modified.tv_sec &&
            modified.tv_nsec == other.modified.tv_nsec;
    }
};

std::mutex sharedMutex;
FileStamp sharedStamp;
// Every version read, the current one last. Callers on any thread hold the
// reference `shared()` gave them while a newer version comes in, so none is
// ever freed; the file changes a handful of times in a session.
std::vector<std::unique_ptr<Settings>> sharedVersions;

Settings readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return Settings{};
    std::stringstream text;
    text << in.rdbuf();
    return Settings::fromText(text.str());
}

// Reads the file behind the stamp taken before the read: a write landing
// during the read changes the file after the stamp, and the next call reads
// it again.
const Settings& readSharedLocked(FileStamp stamp)
{
    sharedVersions.push_back(std::make_unique<Settings>(readFile(stamp.path)));
    sharedStamp = std::move(stamp);
    return *sharedVersions.back();
}

bool isHostNameCharacter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
        c == '_';
}

bool isIPv6Character(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') || c == ':' || c == '.';
}

bool isPortNumber(std::string_view text)
{
    int number = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), number);
    return !text.empty() && ec == std::errc() && end == text.data() + text.size() && number >= 1 && number <= 65535;
}

// What is wrong with `text` as "host[:port]", or nothing when it is one.
std::optional<std::string> hostProblem(std::string_view text)
{
    constexpr const char* kNotAHost = "is not a host (name or name:port)";
    if (text.find("://") != std::string_view::npos)
        return "holds a URL where a host belongs (name or name:port, without a scheme)";
    const bool bracketed = !text.empty() && text.front() == '[';
    std::string_view name = text;
    std::optional<std::string_view> port;
    if (bracketed) {
        const size_t close = text.find(']');
        if (close == std::string_view::npos)
            return kNotAHost;
        name = text.substr(1, close - 1);
        const std::string_view rest = text.substr(close + 1);
        if (!rest.empty() && rest.front() != ':')
            return kNotAHost;
        if (!rest.empty())
            port = rest.substr(1);
    } else if (const size_t colon = text.find(':'); colon != std::string_view::npos) {
        name = text.substr(0, colon);
        port = text.substr(colon + 1);
    }
    if (name.empty() || !std::all_of(name.begin(), name.end(), bracketed ? isIPv6Character : isHostNameCharacter))
        return kNotAHost;
    // An empty port ("name:") is a host cut short, not a number out of range.
    if (port &&
        (port->empty() || !std::all_of(port->begin(), port->end(), [](char c) { return c >= '0' && c <= '9'; })))
        return kNotAHost;
    if (port && !isPortNumber(*port))
        return "has a port out of range (a number from 1 to 65535)";
    return std::nullopt;
}

std::string listedSchemes(const std::vector<std::string_view>& schemes)
{
    std::string text;
    for (std::string_view scheme : schemes)
        text += (text.empty() ? "" : " or ") + std::string(scheme) + "://";
    return text;
}

// What is wrong with `text` as a URL of one of `schemes`, or nothing.
std::optional<std::string> urlProblem(std::string_view text, const std::vector<std::string_view>& schemes)
{
    const size_t separator = text.find("://");
    const std::string asked = listedSchemes(schemes);
    if (separator == std::string_view::npos)
        return "holds no URL where a URL belongs (" + asked + "...)";
    std::string scheme(text.substr(0, separator));
    std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return std::tolower(c); });
    if (std::find(schemes.begin(), schemes.end(), scheme) == schemes.end())
        return "is a " + scheme + ":// URL where " + asked + " belongs";
    std::string_view authority = text.substr(separator + 3);
    authority = authority.substr(0, authority.find_first_of("/?#"));
    if (const size_t at = authority.rfind('@'); at != std::string_view::npos)
        authority.remove_prefix(at + 1);
    if (auto problem = hostProblem(authority))
        return "names no usable host: its host " + *problem;
    return std::nullopt;
}

Error formError(std::string_view key, const std::string& problem)
{
    Error error = Error::make(std::string(Settings::kErrorDomain), 1,
                              std::string(key) + " in " + Settings::filePath() + " " + problem);
    error.userInfo.set(Settings::kErrorKeyKey, std::string(key));
    error.userInfo.set(Settings::kErrorProblemKey, problem);
    return error;
}

}  // namespace

std::string Settings::filePath()
{
    return Paths::appendingPathComponent(Paths::preferencesDirectory(), Settings::kFileName);
}

const Settings& Settings::shared()
{
    FileStamp now = FileStamp::of(filePath());
    std::lock_guard lock(sharedMutex);
    if (sharedVersions.empty() || !(now == sharedStamp))
        return readSharedLocked(std::move(now));
    return *sharedVersions.back();
}

void Settings::resetSharedForTesting()
{
    FileStamp now = FileStamp::of(filePath());
    std::lock_guard lock(sharedMutex);
    readSharedLocked(std::move(now));
}

Settings Settings::fromText(std::string_view text)
{
    Settings settings;
    int lineNumber = 0;
    while (!text.empty()) {
        auto end = text.find('\n');
        std::string_view line = trimmedOfBlanks(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        ++lineNumber;
        if (line.empty() || line.front() == '#')
            continue;
        auto equals = line.find('=');
        std::string_view key =
            equals == std::string_view::npos ? std::string_view{} : trimmedOfBlanks(line.substr(0, equals));
        if (key.empty()) {
            // The value may be a password: only the line number is logged.
            log("settings: line " + std::to_string(lineNumber) + " is not \"key = value\"; skipped");
            continue;
        }
        settings.values_[std::string(key)] = std::string(trimmedOfBlanks(line.substr(equals + 1)));
    }
    return settings;
}

bool Settings::has(std::string_view key) const { return values_.find(key) != values_.end(); }

std::string Settings::string(std::string_view key, std::string fallback) const
{
    auto it = values_.find(key);
    return it == values_.end() ? fallback : it->second;
}

int64_t Settings::integer(std::string_view key, int64_t fallback) const { return number(key, fallback, "an integer"); }

double Settings::real(std::string_view key, double fallback) const { return number(key, fallback, "a number"); }

template <class T>
T Settings::number(std::string_view key, T fallback, const char* kind) const
{
    auto it = values_.find(key);
    if (it == values_.end())
        return fallback;
    T value{};
    const std::string& text = it->second;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) {
        log("settings: " + std::string(key) + " is not " + kind + "; using the default");
        return fallback;
    }
    return value;
}

bool Settings::boolean(std::string_view key, bool fallback) const
{
    auto it = values_.find(key);
    if (it == values_.end())
        return fallback;
    const std::string& v = it->second;
    if (v == "yes" || v == "true" || v == "1")
        return true;
    if (v == "no" || v == "false" || v == "0")
        return false;
    log("settings: " + std::string(key) + " is not yes/no, true/false or 1/0; using the default");
    return fallback;
}

std::string Settings::path(std::string_view key, std::string fallback) const
{
    auto it = values_.find(key);
    return it == values_.end() ? fallback : Paths::expandingTildeInPath(it->second);
}

Result<std::string> Settings::host(std::string_view key, std::string fallback) const
{
    std::string value = string(key);
    if (value.empty())
        return fallback;
    if (auto problem = hostProblem(value))
        return formError(key, *problem);
    return value;
}

Result<std::string> Settings::url(std::string_view key, const std::vector<std::string_view>& schemes,
                                  std::string fallback) const
{
    std::string value = string(key);
    if (value.empty())
        return fallback;
    if (auto problem = urlProblem(value, schemes))
        return formError(key, *problem);
    return value;
}

}  // namespace fnd
