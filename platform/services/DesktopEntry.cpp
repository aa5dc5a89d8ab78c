#include "services/DesktopEntry.h"

#include "foundation/FileManager.h"
#include "foundation/Log.h"
#include "foundation/URL.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <set>

namespace svc {

namespace {

std::string_view trimmed(std::string_view text)
{
    const size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos)
        return {};
    const size_t last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

// A list: items ended (or separated) by `separator`, blanks trimmed.
std::vector<std::string> listValue(std::string_view value, char separator = ';')
{
    std::vector<std::string> items;
    size_t start = 0;
    while (start < value.size()) {
        size_t end = value.find(separator, start);
        if (end == std::string_view::npos)
            end = value.size();
        const std::string_view item = trimmed(value.substr(start, end - start));
        if (!item.empty())
            items.emplace_back(item);
        start = end + 1;
    }
    return items;
}

// The Exec value split into arguments: blanks separate them, double quotes
// group them (with \" \` \$ and \\ escaped inside). Nothing for an open quote
// or an empty command.
std::optional<std::vector<std::string>> splitExec(std::string_view value)
{
    std::vector<std::string> arguments;
    std::string current;
    bool inArgument = false, quoted = false;
    for (size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        if (quoted) {
            if (c == '\\' && i + 1 < value.size() &&
                std::string_view("\"`$\\").find(value[i + 1]) != std::string_view::npos)
                current += value[++i];
            else if (c == '"')
                quoted = false;
            else
                current += c;
        } else if (c == ' ' || c == '\t') {
            if (inArgument)
                arguments.push_back(std::exchange(current, {}));
            inArgument = false;
        } else if (c == '"') {
            quoted = inArgument = true;
        } else {
            current += c;
            inArgument = true;
        }
    }
    if (quoted)
        return std::nullopt;
    if (inArgument)
        arguments.push_back(current);
    if (arguments.empty())
        return std::nullopt;
    return arguments;
}

}  // namespace

std::optional<DesktopEntry> DesktopEntry::parse(std::string id, std::string_view text, std::string* why)
{
    auto reject = [&](const char* reason) -> std::optional<DesktopEntry> {
        if (why)
            *why = reason;
        return std::nullopt;
    };
    DesktopEntry entry;
    entry.id = std::move(id);
    bool inMainGroup = false, sawMainGroup = false, hidden = false;
    std::string type, exec;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view line = trimmed(text.substr(start, end - start));
        start = end + 1;
        if (line.empty() || line.front() == '#')
            continue;
        if (line.front() == '[') {
            inMainGroup = line == "[Desktop Entry]";
            sawMainGroup = sawMainGroup || inMainGroup;
            continue;
        }
        if (!inMainGroup)
            continue;
        const size_t equals = line.find('=');
        if (equals == std::string_view::npos)
            return reject("a line of the entry is no key=value pair");
        const std::string_view key = trimmed(line.substr(0, equals));
        const std::string_view value = trimmed(line.substr(equals + 1));
        if (key == "Type")
            type = value;
        else if (key == "Name")
            entry.name = value;
        else if (key == "Exec")
            exec = value;
        else if (key == "Hidden")
            hidden = value == "true";
        else if (key == "MimeType")
            entry.mimeTypes = listValue(value);
        else if (key == "X-Kestrova-Types")
            entry.documentTypes = listValue(value);
    }
    if (!sawMainGroup)
        return reject("no [Desktop Entry] group");
    if (type != "Application")
        return reject("not an application");
    if (hidden)
        return reject("hidden");
    if (entry.name.empty())
        return reject("no Name");
    std::optional<std::vector<std::string>> arguments = splitExec(exec);
    if (!arguments)
        return reject(exec.empty() ? "no Exec" : "the Exec line does not parse");
    entry.exec = std::move(*arguments);
    return entry;
}

std::vector<std::string> DesktopEntry::commandForFile(const std::string& path) const
{
    const std::string url = fnd::URL::fileURLWithPath(path).absoluteString();
    std::vector<std::string> command;
    bool fileGiven = false;
    for (const std::string& argument : exec) {
        if (argument == "%f" || argument == "%F" || argument == "%u" || argument == "%U") {
            command.push_back(argument[1] == 'f' || argument[1] == 'F' ? path : url);
            fileGiven = true;
            continue;
        }
        std::string expanded;
        for (size_t i = 0; i < argument.size(); ++i) {
            if (argument[i] != '%' || i + 1 == argument.size()) {
                expanded += argument[i];
                continue;
            }
            const char code = argument[++i];
            if (code == '%')
                expanded += '%';
            else if (code == 'f' || code == 'F') {
                expanded += path;
                fileGiven = true;
            } else if (code == 'u' || code == 'U') {
                expanded += url;
                fileGiven = true;
            }
            // Other codes (%i, %c, %k, the deprecated ones) stand for nothing here.
        }
        if (!expanded.empty() || argument.empty())
            command.push_back(std::move(expanded));
    }
    if (!fileGiven)
        command.push_back(path);
    return command;
}

std::vector<DesktopEntry> desktopApplications()
{
    std::vector<std::string> roots;
    const char* home = std::getenv("XDG_DATA_HOME");
    const char* user = std::getenv("HOME");
    if (home && *home)
        roots.emplace_back(home);
    else if (user && *user)
        roots.push_back(std::string(user) + "/.local/share");
    const char* dirs = std::getenv("XDG_DATA_DIRS");
    for (const std::string& dir : listValue(dirs && *dirs ? std::string(dirs) : "/usr/local/share/:/usr/share/", ':'))
        roots.push_back(dir);
    std::vector<DesktopEntry> entries;
    std::set<std::string> seen;
    for (const std::string& root : roots) {
        std::error_code error;
        const std::filesystem::path folder = std::filesystem::path(root) / "applications";
        std::vector<std::filesystem::path> files;
        for (const auto& item : std::filesystem::directory_iterator(folder, error))
            if (item.path().extension() == ".desktop" && item.is_regular_file(error))
                files.push_back(item.path());
        std::sort(files.begin(), files.end());
        for (const auto& file : files) {
            const std::string id = file.filename();
            if (!seen.insert(id).second)
                continue;
            auto text = fnd::FileManager::readTextFile(file.string());
            if (!text) {
                fnd::log("desktop entry " + file.string() + " unreadable: " + text.error().localizedDescription());
                continue;
            }
            std::string why;
            if (auto entry = DesktopEntry::parse(id, *text, &why))
                entries.push_back(std::move(*entry));
            else
                fnd::log("desktop entry " + file.string() + " left out: " + why);
        }
    }
    return entries;
}

}  // namespace svc
