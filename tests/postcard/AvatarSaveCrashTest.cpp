#include "PostcardPhotoTestSupport.h"

#include "support/ChildProcess.h"
#include "support/TestHome.h"

#include "foundation/FileManager.h"
#include "foundation/PropertyList.h"
#include "postcard/session/PCAvatarManager.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <signal.h>

// A process saving a profile photo over and over is killed at random points
// of its writes; the next launch must still find the photo whole.

namespace {

using namespace postcard_test;

constexpr const char* kHomeSetting = "KESTROVA_AVATAR_CRASH_CHILD_HOME";
constexpr const char* kProgressSetting = "KESTROVA_AVATAR_CRASH_CHILD_PROGRESS";
constexpr const char* kKillAtSetting = "KESTROVA_AVATAR_CRASH_CHILD_KILL_AT";
constexpr const char* kKillAfterSetting = "KESTROVA_AVATAR_CRASH_CHILD_KILL_AFTER";
constexpr const char* kIdentifier = "1765700000.123456abcdEFGH";

std::string setting(std::string name, const std::string& value)
{
    name.append(1, '=').append(value);
    return name;
}

// Large, so that a write takes long enough to be interrupted often.
fnd::Data photoBytes()
{
    fnd::Data data(4 << 20);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<uint8_t>(i * 7919 >> 3);
    return data;
}

TEST(PostcardAvatarCrashChild, SavesUntilKilled)
{
    const char* home = std::getenv(kHomeSetting);
    if (!home)
        GTEST_SKIP() << "runs only as the child of the profile photos' crash test";
    setenv("KESTROVA_HOME", home, 1);
    auto manager = PCAvatarManager::init();
    ASSERT_TRUE(fnd::RunLoop::main().runUntil([&] { return manager->hasLoaded(); }, 20));
    ASSERT_EQ(manager->numberOfAvatars(), 1u);
    // Either the child stops itself at a stage of the atomic write, or the
    // parent kills it at whatever point the saves have reached.
    const std::string killAt = std::getenv(kKillAtSetting);
    const int killAfter = std::atoi(std::getenv(kKillAfterSetting));
    const std::map<std::string, fnd::FileManager::AtomicWriteStage> stages = {
        {"create", fnd::FileManager::AtomicWriteStage::Create},
        {"write", fnd::FileManager::AtomicWriteStage::Write},
        {"commit", fnd::FileManager::AtomicWriteStage::Commit}};
    int saves = 0;
    if (stages.count(killAt))
        fnd::FileManager::setAtomicWriteHookForTesting([&](auto stage, const std::string&) {
            if (stage == stages.at(killAt) && saves >= killAfter)
                raise(SIGKILL);
            return 0;
        });
    std::ofstream progress(std::getenv(kProgressSetting), std::ios::app);
    for (; saves < 100000; ++saves) {
        manager->_saveAvatarToDiskAtIndex(0);
        PCAvatarManager::fileQueue()->sync([] {});
        progress << '.' << std::flush;
        ASSERT_FALSE(stages.count(killAt) && saves >= killAfter) << "the save went through no atomic write";
    }
    ADD_FAILURE() << "not killed";
}

// Waits until `done` for as long as the child goes on saving (it marks each
// save in `progress`): what is bounded is a save that never ends, not how
// fast a loaded machine saves.
bool waitWhileSaving(const std::string& progress, const std::function<bool()>& done)
{
    for (size_t marks = 0;; marks = testing_support::readFileText(progress).size()) {
        if (!testing_support::waitUntil(
                [&] { return done() || testing_support::readFileText(progress).size() > marks; }, 60))
            return false;
        if (done())
            return true;
    }
}

TEST(PostcardAvatarCrash, AKilledSaveLeavesTheEarlierFileWhole)
{
    const std::string folder = PCAvatarManager::avatarsDirectory();
    (void)fnd::FileManager::removeItem(folder);
    ASSERT_TRUE(fnd::FileManager::createDirectory(folder));
    const fnd::Data data = photoBytes();
    ASSERT_TRUE(fnd::PropertyList::writePropertyList(
        fnd::Value::dictionary({{PCAvatarManager::kIdentifierKey, kIdentifier}, {PCAvatarManager::kDataKey, data}}),
        folder + "/" + std::string(kIdentifier).append(".plist")));

    std::mt19937 random(20261214);
    for (const std::string killAt : {"create", "write", "commit", "", "", "", "", ""}) {
        const size_t killAfter = 1 + random() % 6;
        SCOPED_TRACE("killed at \"" + killAt + "\" after " + std::to_string(killAfter) + " saves");
        const std::string progress = testing_support::makeTempFolder("progress") + "/done";
        testing_support::ChildProcess child({"/proc/self/exe", "--gtest_filter=PostcardAvatarCrashChild.*"},
                                            {setting(kHomeSetting, testing_support::testHome()),
                                             setting(kProgressSetting, progress), setting(kKillAtSetting, killAt),
                                             setting(kKillAfterSetting, std::to_string(killAfter))},
                                            progress + ".log");
        ASSERT_TRUE(child.started());
        if (killAt.empty()) {
            ASSERT_TRUE(waitWhileSaving(progress, [&] {
                return testing_support::readFileText(progress).size() >= killAfter;
            })) << testing_support::readFileText(progress + ".log");
            kill(child.pid(), SIGKILL);
        }
        ASSERT_TRUE(waitWhileSaving(progress, [&] { return !child.running(); }))
            << testing_support::readFileText(progress + ".log");
        EXPECT_EQ(child.waitExit(0).value_or(-1), 128 + SIGKILL) << testing_support::readFileText(progress + ".log");

        auto manager = PCAvatarManager::init();
        ASSERT_TRUE(fnd::RunLoop::main().runUntil([&] { return manager->hasLoaded(); }, 20));
        ASSERT_EQ(manager->numberOfAvatars(), 1u);
        EXPECT_EQ(manager->avatarIdentifierAtIndex(0), kIdentifier);
        EXPECT_TRUE(manager->avatarAtIndex(0) == data);
    }
}

}  // namespace
