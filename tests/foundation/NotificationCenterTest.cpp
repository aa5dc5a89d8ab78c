#include "foundation/NotificationCenter.h"
#include "foundation/RunLoop.h"
#include "foundation/Thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <string>
#include <vector>

using fnd::Notification;
using fnd::NotificationCenter;
using fnd::Value;

TEST(NotificationCenter, ObjectAndNameFilteringMatchThePlatform)
{
    NotificationCenter center;
    int effect = 0, otherEffect = 0;  // sender identities
    std::vector<std::string> heard;
    auto listen = [&](const char* label, std::string_view name, const void* object) {
        center.addObserver(name, object, [&heard, label](const Notification&) { heard.push_back(label); });
    };
    listen("any", "", nullptr);
    listen("end/any", "EndProcess", nullptr);
    listen("end/effect", "EndProcess", &effect);
    listen("any/effect", "", &effect);
    listen("end/other", "EndProcess", &otherEffect);

    struct Case {
        Notification notification;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {Notification("EndProcess", &effect), {"any", "end/any", "end/effect", "any/effect"}},
        {Notification("EndProcess", &otherEffect), {"any", "end/any", "end/other"}},
        {Notification("EndProcess"), {"any", "end/any"}},
        {Notification("progressChanged", &effect), {"any", "any/effect"}},
        // A value as object is no identity: only observers of any object hear it.
        {Notification("EndProcess", Value("37.000000")), {"any", "end/any"}},
        {Notification("ProcessCancelled"), {"any"}},
    };
    for (const auto& c : cases) {
        heard.clear();
        center.post(c.notification);
        EXPECT_EQ(heard, c.expected) << c.notification.name();
    }
}

TEST(NotificationCenter, ContentsReachTheObserver)
{
    NotificationCenter center;
    Notification received;
    center.addObserver("progressChanged", nullptr, [&](const Notification& n) { received = n; });
    center.post("progressChanged", Value("37.000000"), Value::dictionary({{"step", 2}}));
    EXPECT_EQ(received.name(), "progressChanged");
    EXPECT_EQ(received.objectValue().string(), "37.000000");
    EXPECT_EQ(received.object(), nullptr);
    EXPECT_EQ(received.userInfo()["step"].intValue(), 2);

    struct Picture {
        int width;
    };
    Notification end("EndProcess", &center);
    end.setUserObject("ResultImage", std::make_shared<Picture>(Picture{640}));
    center.addObserver("EndProcess", nullptr, [&](const Notification& n) { received = n; });
    center.post(end);
    ASSERT_TRUE(received.userObject<Picture>("ResultImage"));
    EXPECT_EQ(received.userObject<Picture>("ResultImage")->width, 640);
    EXPECT_EQ(received.userObject<int>("ResultImage"), nullptr);  // asked with the wrong type
    EXPECT_EQ(received.userObject<Picture>("Missing"), nullptr);
    EXPECT_TRUE(received.hasUserObject("ResultImage"));
}

TEST(NotificationCenter, ObserverRemovedDuringAPostIsNotCalledAfterwards)
{
    NotificationCenter center;
    int controller = 0, toolbar = 0;  // observer identities
    std::vector<std::string> heard;
    center.addObserver(&controller, "EndProcess", nullptr, [&](const Notification&) {
        heard.push_back("controller");
        center.removeObserver(&toolbar);  // the toolbar goes away in this handler
        center.removeObserver(&controller);
    });
    center.addObserver(&toolbar, "EndProcess", nullptr, [&](const Notification&) { heard.push_back("toolbar"); });
    center.addObserver("EndProcess", nullptr, [&](const Notification&) {
        heard.push_back("late");
        // A registration made during a post waits for the next post.
        center.addObserver("EndProcess", nullptr, [&](const Notification&) { heard.push_back("added"); });
    });
    center.post("EndProcess");
    EXPECT_EQ(heard, (std::vector<std::string>{"controller", "late"}));
    heard.clear();
    center.post("EndProcess");
    EXPECT_EQ(heard, (std::vector<std::string>{"late", "added"}));
}

TEST(NotificationCenter, AnObservationEndsWithItsToken)
{
    NotificationCenter center;
    int heard = 0;
    {
        auto token = center.observe("EndProcess", nullptr, [&](const Notification&) { ++heard; });
        EXPECT_TRUE(token.isActive());
        center.post("EndProcess");
        EXPECT_EQ(heard, 1);
    }
    center.post("EndProcess");
    EXPECT_EQ(heard, 1) << "the token went out of scope";
    EXPECT_EQ(center.observerCount(), 0u);

    // Moving hands the registration over; the moved-to token ends it.
    fnd::ObservationToken kept;
    {
        auto token = center.observe("EndProcess", nullptr, [&](const Notification&) { ++heard; });
        kept = std::move(token);
        EXPECT_FALSE(token.isActive());
    }
    center.post("EndProcess");
    EXPECT_EQ(heard, 2) << "the moved-from token's death removed nothing";
    // Assigning another observation ends the one held before.
    kept = center.observe("progressChanged", nullptr, [&](const Notification&) { heard += 10; });
    center.post("EndProcess");
    center.post("progressChanged");
    EXPECT_EQ(heard, 12);
    // A token reset in its own observer's delivery stops later deliveries of that post too.
    int later = 0;
    auto first = center.observe("EndProcess", nullptr, [&](const Notification&) { kept.reset(); });
    kept = center.observe("EndProcess", nullptr, [&](const Notification&) { ++later; });
    center.post("EndProcess");
    EXPECT_EQ(later, 0);
    EXPECT_EQ(center.observerCount(), 1u);
}

TEST(NotificationCenter, RemovingRegistrationsSelectively)
{
    NotificationCenter center;
    int owner = 0, effect = 0, other = 0;
    std::multiset<std::string> heard;
    auto listen = [&](const char* label, std::string_view name, const void* object) {
        return center.addObserver(&owner, name, object, [&heard, label](const Notification&) { heard.insert(label); });
    };
    listen("progress", "progressChanged", nullptr);
    listen("end/effect", "EndProcess", &effect);
    listen("end/other", "EndProcess", &other);
    auto single = listen("cancel", "ProcessCancelled", nullptr);

    center.removeObserver(&owner, "EndProcess", &effect);
    center.post("EndProcess", &effect);
    center.post("EndProcess", &other);
    EXPECT_EQ(heard, (std::multiset<std::string>{"end/other"}));

    center.removeObserver(single);
    center.removeObserver(&owner, "", &other);
    heard.clear();
    center.post("EndProcess", &other);
    center.post("ProcessCancelled");
    center.post("progressChanged");
    EXPECT_EQ(heard, (std::multiset<std::string>{"progress"}));

    center.removeObserver(&owner);
    EXPECT_EQ(center.observerCount(), 0u);
    center.removeObserver(nullptr);  // harmless
}

TEST(NotificationCenter, ConcurrentPostsAndRegistrations)
{
    NotificationCenter center;
    std::atomic<int> delivered{0};
    center.addObserver("tick", nullptr, [&](const Notification&) { ++delivered; });
    std::vector<std::shared_ptr<fnd::Thread>> threads;
    for (int t = 0; t < 4; ++t) {
        threads.push_back(fnd::Thread::detach([&, t] {
            int self = t;
            for (int i = 0; i < 200; ++i) {
                auto id = center.addObserver(&self, "tock", nullptr, [](const Notification&) {});
                center.post("tick");
                center.post("tock");
                if (i % 2)
                    center.removeObserver(id);
                else
                    center.removeObserver(&self);
            }
        }));
    }
    for (auto& t : threads)
        t->join();
    EXPECT_EQ(delivered.load(), 800);
    EXPECT_EQ(center.observerCount(), 1u);
}

TEST(NotificationCenter, WorkerPostsReachObserversOnTheMainThread)
{
    auto& center = NotificationCenter::defaultCenter();
    int self = 0;
    std::vector<std::string> progress;
    std::vector<bool> onMain;
    center.addObserver(&self, "progressChanged", nullptr, [&](const Notification& n) {
        progress.push_back(n.objectValue().string());
        onMain.push_back(fnd::Thread::isMainThread());
    });
    bool ended = false;
    center.addObserver(&self, "EndProcess", nullptr, [&](const Notification&) { ended = true; });
    std::atomic<bool> cancelledOnWorker{false};
    center.addObserver(&self, "ProcessCancelled", nullptr,
                       [&](const Notification&) { cancelledOnWorker = !fnd::Thread::isMainThread(); });

    auto worker = fnd::Thread::detach([&] {
        center.postOnMainThread(Notification("progressChanged", Value("0.000000")));
        center.postOnMainThread(Notification("progressChanged", Value("50.000000")));
        center.postOnMainThread(Notification("EndProcess", &self));
        center.post("ProcessCancelled");  // delivered right here on the worker
    });
    EXPECT_TRUE(fnd::RunLoop::main().runUntil([&] { return ended; }, 30));
    worker->join();
    center.removeObserver(&self);
    EXPECT_EQ(progress, (std::vector<std::string>{"0.000000", "50.000000"}));
    EXPECT_EQ(onMain, (std::vector<bool>{true, true}));
    EXPECT_TRUE(cancelledOnWorker.load());
}
