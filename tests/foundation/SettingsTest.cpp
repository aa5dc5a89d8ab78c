#include "foundation/Settings.h"
#include "foundation/Paths.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

namespace {

// One file holding every kind of line the reader meets, and what each getter
// then answers. The password is the one value that must never reach the log.
constexpr const char* kFileText = "# camera_device = /dev/video9\n"
                                  "photo_library = ~/Photos\n"
                                  "password = s3cret#x=y  \r\n"
                                  "count = 12\n"
                                  "count = 13\n"
                                  "some_future_key = kept\n"
                                  "secret password s3cret-too without an equals sign\n"
                                  "= no key\n"
                                  "ratio = 0.5\n"
                                  "flag = yes\n"
                                  "off = false\n"
                                  "bad_flag = maybe\n"
                                  "bad_count = 12abc\n"
                                  "bad_ratio = half\n";

struct SettingsCase {
    const char* what;
    std::function<bool(const fnd::Settings&)> holds;
};

TEST(SettingsTest, ReadsEveryKindOfLine)
{
    testing_support::LogCapture log;
    const fnd::Settings settings = fnd::Settings::fromText(kFileText);
    const std::string home = fnd::Paths::homeDirectory();
    const SettingsCase cases[] = {
        {"a comment line sets nothing", [](auto& s) { return !s.has("camera_device") && !s.has("# camera_device"); }},
        {"the value is all after the first '=', trimmed", [](auto& s) { return s.string("password") == "s3cret#x=y"; }},
        {"the last equal key wins", [](auto& s) { return s.integer("count", 0) == 13; }},
        {"an unknown key is kept", [](auto& s) { return s.string("some_future_key") == "kept"; }},
        {"a malformed line sets nothing",
         [](auto& s) { return !s.has("secret password s3cret-too without an equals sign"); }},
        {"a line without a key sets nothing", [](auto& s) { return !s.has(""); }},
        {"a real", [](auto& s) { return s.real("ratio", 0) == 0.5; }},
        {"yes and false", [](auto& s) { return s.boolean("flag", false) && !s.boolean("off", true); }},
        {"a path has its '~' expanded", [&](auto& s) { return s.path("photo_library") == home + "/Photos"; }},
        {"a bad boolean gives the default", [](auto& s) { return s.boolean("bad_flag", true); }},
        {"a bad integer gives the default", [](auto& s) { return s.integer("bad_count", 7) == 7; }},
        {"a bad real gives the default", [](auto& s) { return s.real("bad_ratio", 2.5) == 2.5; }},
        {"a text is not an integer", [](auto& s) { return s.integer("password", 7) == 7; }},
        {"a missing key gives the default", [](auto& s) { return s.string("missing", "fallback") == "fallback"; }},
    };
    for (const SettingsCase& c : cases)
        EXPECT_TRUE(c.holds(settings)) << c.what;

    EXPECT_TRUE(log.contains("line 7")) << log.text();
    EXPECT_TRUE(log.contains("line 8")) << log.text();
    for (const char* key : {"bad_flag", "bad_count", "bad_ratio", "password"})
        EXPECT_TRUE(log.contains(key)) << key << " is named when its value has the wrong type\n" << log.text();
    for (const char* value : {"s3cret", "maybe", "12abc", "half"})
        EXPECT_FALSE(log.contains(value)) << "a value reached the log\n" << log.text();
}

TEST(SettingsTest, SharedReadsTheFileInThePreferencesFolderAndAMissingOneIsNoError)
{
    std::string path = fnd::Paths::appendingPathComponent(fnd::Paths::preferencesDirectory(), "settings.conf");
    std::ofstream(path) << "network_pac_url = http://127.0.0.1/proxy.pac\n";
    fnd::Settings::resetSharedForTesting();
    EXPECT_EQ(fnd::Settings::shared().string("network_pac_url"), "http://127.0.0.1/proxy.pac");

    std::filesystem::remove(path);
    testing_support::LogCapture log;
    fnd::Settings::resetSharedForTesting();
    EXPECT_FALSE(fnd::Settings::shared().has("network_pac_url"));
    EXPECT_EQ(fnd::Settings::shared().integer("count", 3), 3);
    EXPECT_TRUE(log.lines().empty()) << log.text();
}

// The user edits the file while the editor runs: in place (a longer or
// shorter text), by an editor's save that replaces it, or by removing it.
// The next read sees each, with nobody asking for it; a reference taken
// before keeps the values it had.
TEST(SettingsTest, SharedFollowsTheFileAsTheUserChangesIt)
{
    const std::string path = fnd::Settings::filePath();
    EXPECT_EQ(path, fnd::Paths::appendingPathComponent(fnd::Paths::preferencesDirectory(), "settings.conf"));
    std::filesystem::remove(path);
    fnd::Settings::resetSharedForTesting();
    const fnd::Settings& empty = fnd::Settings::shared();
    EXPECT_FALSE(empty.has("mail_from"));

    std::ofstream(path) << "mail_from = a@example.test\n";
    const fnd::Settings& first = fnd::Settings::shared();
    EXPECT_EQ(first.string("mail_from"), "a@example.test") << "a file that appeared";

    std::ofstream(path, std::ios::app) << "mail_user = a\n";
    EXPECT_EQ(fnd::Settings::shared().string("mail_user"), "a") << "a line added in place";

    // The same length, written to a new file renamed over the old one.
    const std::string replacement = path + ".new";
    std::ofstream(replacement) << "mail_from = b@example.test\nmail_user = b\n";
    std::filesystem::rename(replacement, path);
    EXPECT_EQ(fnd::Settings::shared().string("mail_from"), "b@example.test") << "a file replaced by a save";
    EXPECT_EQ(first.string("mail_from"), "a@example.test") << "what a caller holds stays whole";

    std::filesystem::remove(path);
    EXPECT_FALSE(fnd::Settings::shared().has("mail_from")) << "a file removed";
    EXPECT_FALSE(empty.has("mail_from"));
}

// The address readers: each value either read as it stands or refused with
// an error naming the key, the file and what is wrong, never mended into
// something else (a URL glued behind a scheme sends the scheme to the DNS).
TEST(SettingsTest, HostAndURLReadersTakeTheirFormAndNameTheKeyAndTheFileOfAnyOther)
{
    struct Case {
        const char* value;
        bool asHost;          // else as an http(s) URL
        const char* problem;  // nullptr: accepted
    } cases[] = {
        {"127.0.0.1", true, nullptr},
        {"localhost:8443", true, nullptr},
        {"api.example.test:65535", true, nullptr},
        {"[::1]:443", true, nullptr},
        {"http://127.0.0.1:8443", true, "holds a URL where a host belongs"},
        {"https://api.example.test", true, "holds a URL where a host belongs"},
        {"127.0.0.1:70000", true, "port out of range"},
        {"127.0.0.1:0", true, "port out of range"},
        {"127.0.0.1:", true, "is not a host"},
        {"[::1]:", true, "is not a host"},
        {"127.0.0.1:http", true, "is not a host"},
        {"127.0.0.1:8080/path", true, "is not a host"},
        {"api.example.test/path", true, "is not a host"},
        {"[::1", true, "is not a host"},
        {"https://store.example.test/app", false, nullptr},
        {"HTTP://127.0.0.1:8080/", false, nullptr},
        {"https://user@127.0.0.1:8443/x?y#z", false, nullptr},
        {"store.example.test", false, "holds no URL where a URL belongs (http:// or https://...)"},
        {"127.0.0.1:8080/", false, "holds no URL"},
        {"ftp://store.example.test/", false, "is a ftp:// URL where http:// or https:// belongs"},
        {"https://127.0.0.1:99999/", false, "port out of range"},
        {"https:///path", false, "names no usable host"},
    };
    const std::string file = fnd::Settings::filePath();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        const fnd::Settings settings = fnd::Settings::fromText(std::string("address = ") + c.value + "\n");
        const fnd::Result<std::string> read =
            c.asHost ? settings.host("address", "fallback") : settings.url("address", {"http", "https"}, "fallback");
        if (!c.problem) {
            ASSERT_TRUE(read) << read.error().localizedDescription();
            EXPECT_EQ(*read, c.value);
            continue;
        }
        ASSERT_FALSE(read) << "taken as " << *read;
        const fnd::Error& error = read.error();
        EXPECT_EQ(error.domain, fnd::Settings::kErrorDomain);
        EXPECT_EQ(error.userInfo[fnd::Settings::kErrorKeyKey].string(), "address");
        EXPECT_NE(error.userInfo[fnd::Settings::kErrorProblemKey].string().find(c.problem), std::string::npos)
            << error.localizedDescription();
        EXPECT_EQ(error.localizedDescription().rfind("address in " + file + " ", 0), 0u)
            << error.localizedDescription();
    }

    const fnd::Settings unset = fnd::Settings::fromText("address = \n");
    EXPECT_EQ(unset.host("address", "fallback").value(), "fallback") << "an empty value is an unset one";
    EXPECT_EQ(unset.url("other", {"https"}, "fallback").value(), "fallback");
}

}  // namespace
