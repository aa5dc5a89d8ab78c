// The list in memory read on the main thread while refreshes on a worker
// replace it: every read sees one whole list.

#include "PhotoAppLinkTestSupport.h"

#include "foundation/Thread.h"

#include <gtest/gtest.h>

#include <atomic>

namespace {

using pal_test::partner;

TEST(PALThreads, ReadersSeeWholeListsWhileARefreshReplacesThem)
{
    pal_test::PhotoAppLinkState state{{"palpartner"}};
    const fnd::Value two = fnd::Value::dictionary(
        {{"supportedApps", fnd::Value::array({partner("a", "A", "palpartner"), partner("b", "B", "palpartner")})}});
    const fnd::Value three =
        fnd::Value::dictionary({{"supportedApps",
                                 fnd::Value::array({partner("c", "C", "palpartner"), partner("d", "D", "palpartner"),
                                                    partner("e", "E", "palpartner")})}});
    auto manager = PALManager::sharedPALManager();
    fnd::UserDefaults::standard().setObject(two, kPALPListDictionaryKey);
    std::atomic<bool> done = false;
    // What a fetch that stored a list does, as fast as it can.
    auto refresher = fnd::Thread::create([&] {
        for (int i = 0; i < 1000; ++i) {
            fnd::UserDefaults::standard().setObject(i % 2 ? two : three, kPALPListDictionaryKey);
            manager->forgetSupportedApps();
        }
        done = true;
    });
    refresher->start();
    int reads = 0;
    while (!done || reads < 1000) {
        const PALAppList apps = manager->destinationApps();
        ++reads;
        std::string names;
        for (const auto& app : apps)
            names += app->name();
        ASSERT_TRUE(names == "AB" || names == "CDE") << names;
    }
    ASSERT_TRUE(refresher->join());
}

}  // namespace
