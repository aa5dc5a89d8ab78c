#include "foundation/Settings.h"
#include "foundation/Paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

TEST(SettingsTest, ReadsKeyValueLines)
{
    auto settings = fnd::Settings::fromText("# a comment\n"
                                            "network_ca_file = ~/ca.pem\n"
                                            "password = a#b=c  \r\n"
                                            "not a setting\n"
                                            "count = 12\n"
                                            "count = 13\n"
                                            "ratio = 0.5\n"
                                            "flag = yes\n"
                                            "bad_flag = maybe\n"
                                            "= no key\n");
    EXPECT_EQ(settings.string("password"), "a#b=c");
    EXPECT_EQ(settings.integer("count", 0), 13);
    EXPECT_EQ(settings.real("ratio", 0), 0.5);
    EXPECT_TRUE(settings.boolean("flag", false));
    EXPECT_TRUE(settings.boolean("bad_flag", true));
    EXPECT_EQ(settings.integer("password", 7), 7);
    EXPECT_EQ(settings.path("network_ca_file"), fnd::Paths::homeDirectory() + "/ca.pem");
    EXPECT_FALSE(settings.has("not a setting"));
    EXPECT_EQ(settings.string("missing", "fallback"), "fallback");
}

TEST(SettingsTest, SharedReadsTheFileInThePreferencesFolder)
{
    std::filesystem::create_directories(fnd::Paths::preferencesDirectory());
    std::string path = fnd::Paths::appendingPathComponent(fnd::Paths::preferencesDirectory(), "settings.conf");
    std::ofstream(path) << "network_pac_url = http://127.0.0.1/proxy.pac\n";
    fnd::Settings::resetSharedForTesting();
    EXPECT_EQ(fnd::Settings::shared().string("network_pac_url"), "http://127.0.0.1/proxy.pac");
    std::filesystem::remove(path);
    fnd::Settings::resetSharedForTesting();
    EXPECT_FALSE(fnd::Settings::shared().has("network_pac_url"));
}

}  // namespace
