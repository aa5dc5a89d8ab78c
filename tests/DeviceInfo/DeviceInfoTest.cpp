#include "DeviceInfo/DeviceInfo.h"

#include "support/SettingsFile.h"
#include "uikit/Screen.h"

#include <gtest/gtest.h>

namespace {

using testing_support::writeSettingsFile;

// The device facts read the settings file, so a test names any device there.
class DeviceInfoTest : public testing::Test {
protected:
    void TearDown() override { writeSettingsFile(""); }
};

TEST_F(DeviceInfoTest, PlatformCodesFollowTheMachineString)
{
    struct Case {
        const char* machine;
        int code;
        bool iPhone4;
    };
    const Case cases[] = {
        {"i386", 0, false},     {"iPod1,1", 1, false},   {"iPod2,1", 2, false},    {"iPod3,1", 3, false},
        {"iPod4,1", 4, false},  {"iPhone1,1", 5, false}, {"iPhone1,2", 6, false},  {"iPhone2,1", 7, false},
        {"iPad1,1", 8, false},  {"iPhone3,1", 11, true}, {"iPhone3,3", 12, false}, {"iPad2,5", 9, false},
        {"iPad3,4", 10, false}, {"iPad4,1", 12, false},  {"x86_64", 12, false},    {"xiPad2", 9, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.machine);
        writeSettingsFile(std::string("device_machine = ") + c.machine + "\n");
        EXPECT_EQ(DeviceInfo::platform(), c.code);
        EXPECT_EQ(IsRunningOnIPhone4(), c.iPhone4);
    }
}

TEST_F(DeviceInfoTest, VersionIndexWeighsTheFirstThreeParts)
{
    struct Case {
        const char* version;
        unsigned index;
    };
    const Case cases[] = {
        {"5.1.1", 50101}, {"6", 60000}, {"6.0", 60000}, {"6.", 60000},    {"7.0.4.1", 70004},
        {"7.0.4", 70004}, {"abc", 0},   {"6.1", 60100}, {"4.3.x", 40300}, {"99999999999.1", 4294967295u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        writeSettingsFile(std::string("device_system_version = ") + c.version + "\n");
        EXPECT_EQ(DeviceInfo::iosVersion(), c.version);
        EXPECT_EQ(DeviceInfo::currentVersionIndex(), c.index);
    }
    writeSettingsFile("");
    EXPECT_EQ(DeviceInfo::iosVersion(), "6.1");
    EXPECT_EQ(DeviceInfo::currentVersionIndex(), 60100u);
}

TEST_F(DeviceInfoTest, RetinaMeansMoreThanOnePixelPerPoint)
{
    ui::Screen& screen = ui::Screen::mainScreen();
    const float saved = screen.scale();
    screen.setScale(1.0f);
    EXPECT_FALSE(DeviceInfo::hasRetinaDisplay());
    screen.setScale(2.0f);
    EXPECT_TRUE(DeviceInfo::hasRetinaDisplay());
    screen.setScale(saved);
}

}  // namespace
