#pragma once

#include "foundation/Error.h"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace fnd {

// The settings file: addresses of outside services and similar configuration,
// `settings.conf` in the preferences folder. Lines are "key = value"; a line
// starting with '#' is a comment; the value is everything after the first
// '=', trimmed (so it may itself hold '#' or '='); the last of equal keys
// wins. Nothing writes the file; a missing file means every default.
class Settings {
public:
    static constexpr std::string_view kFileName = "settings.conf";

    // The file the editor reads: `settings.conf` in the preferences folder.
    // Messages that ask the user to set a key name this path.
    static std::string filePath();

    // The file as it is now: read on first use and again whenever it has
    // changed since (another file, size or modification time), so a key the
    // user adds while the editor runs counts from the next call. A value
    // read once and kept by its user keeps its old value until read again.
    static const Settings& shared();
    // Reads the file again (a test that has just written one).
    static void resetSharedForTesting();

    // Parses file text; malformed lines are logged by number and skipped.
    static Settings fromText(std::string_view text);

    bool has(std::string_view key) const;
    std::string string(std::string_view key, std::string fallback = {}) const;
    int64_t integer(std::string_view key, int64_t fallback) const;
    double real(std::string_view key, double fallback) const;
    // yes/no, true/false, 1/0.
    bool boolean(std::string_view key, bool fallback) const;
    // The value with a leading '~' expanded.
    std::string path(std::string_view key, std::string fallback = {}) const;

    // The typed readers of addresses: the fallback when the key is unset or
    // empty, else the value when it has the form asked for. A value of
    // another form is an error (domain kErrorDomain) naming the key and this
    // file, with the key under kErrorKeyKey and what is wrong under
    // kErrorProblemKey: its caller sends nothing and looks up no name, since
    // a URL glued behind a scheme would send the scheme to the DNS as a host.
    //
    // A host: "name", "name:port" or "[v6-address]:port", the port 1 to 65535.
    fnd::Result<std::string> host(std::string_view key, std::string fallback = {}) const;
    // A URL "scheme://host[:port][/rest]" of one of `schemes` (lower case),
    // its authority a host as above (a "user@" before it allowed).
    fnd::Result<std::string> url(std::string_view key, const std::vector<std::string_view>& schemes,
                                 std::string fallback = {}) const;

    static constexpr std::string_view kErrorDomain = "Settings";
    static constexpr std::string_view kErrorKeyKey = "SettingsKey";
    static constexpr std::string_view kErrorProblemKey = "SettingsProblem";

private:
    template <class T>
    T number(std::string_view key, T fallback, const char* kind) const;

    std::map<std::string, std::string, std::less<>> values_;
};

}  // namespace fnd
