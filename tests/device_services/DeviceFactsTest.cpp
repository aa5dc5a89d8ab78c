#include "services/DeviceFacts.h"

#include "foundation/FileManager.h"
#include "foundation/Paths.h"
#include "support/LogCapture.h"
#include "support/SettingsFile.h"
#include "support/TestHome.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>
#include <sys/utsname.h>

namespace {

using testing_support::writeSettingsFile;

std::string unameMachine()
{
    struct utsname name;
    uname(&name);
    return name.machine;
}

TEST(DeviceFactsTest, MachineAndSystemVersionComeFromTheSystemUnlessOverridden)
{
    struct Case {
        std::string settings;
        std::string machine;
        std::string systemVersion;
    };
    const Case cases[] = {
        {"", unameMachine(), "6.1"},
        {"device_machine = iPad2,5\n", "iPad2,5", "6.1"},
        {"device_system_version = 5.1.1\n", unameMachine(), "5.1.1"},
        {"device_machine = iPhone3,1\ndevice_system_version = 7.0.4\n", "iPhone3,1", "7.0.4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings);
        writeSettingsFile(c.settings);
        EXPECT_EQ(svc::DeviceFacts::machine(), c.machine);
        EXPECT_EQ(svc::DeviceFacts::systemVersion(), c.systemVersion);
    }
    writeSettingsFile("");
}

TEST(DeviceFactsTest, UniqueIdentifierIsMadeOnceKeptAndRepairedWhenCorrupt)
{
    const std::regex shape("[0-9a-f]{40}");
    const std::string path = fnd::Paths::appendingPathComponent(fnd::Paths::preferencesDirectory(),
                                                                svc::DeviceFacts::kUniqueIdentifierFileName);
    const std::string first = svc::DeviceFacts::uniqueIdentifier();
    EXPECT_TRUE(std::regex_match(first, shape)) << first;
    EXPECT_EQ(svc::DeviceFacts::uniqueIdentifier(), first);
    EXPECT_EQ(*fnd::FileManager::readTextFile(path), first);

    // Another installation (a fresh home) has its own id.
    const char* home = std::getenv("KESTROVA_HOME");
    const std::string savedHome = home;
    setenv("KESTROVA_HOME", testing_support::makeTempFolder("otherhome").c_str(), 1);
    const std::string other = svc::DeviceFacts::uniqueIdentifier();
    setenv("KESTROVA_HOME", savedHome.c_str(), 1);
    EXPECT_TRUE(std::regex_match(other, shape)) << other;
    EXPECT_NE(other, first);
    EXPECT_EQ(svc::DeviceFacts::uniqueIdentifier(), first);

    for (const std::string& corrupt :
         {std::string("not an id"), std::string(40, 'g'), first.substr(1), first + "0", std::string(40, 'A')}) {
        SCOPED_TRACE(corrupt);
        ASSERT_TRUE(fnd::FileManager::writeFileAtomically(path, corrupt));
        testing_support::LogCapture log;
        const std::string replaced = svc::DeviceFacts::uniqueIdentifier();
        EXPECT_TRUE(std::regex_match(replaced, shape)) << replaced;
        EXPECT_NE(replaced, first);
        EXPECT_TRUE(log.contains("does not hold a device id")) << log.text();
        EXPECT_EQ(*fnd::FileManager::readTextFile(path), replaced);
    }
}

}  // namespace
