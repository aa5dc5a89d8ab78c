#include "foundation/Date.h"
#include "foundation/DateFormatter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

using fnd::Date;

struct RestoreSystemClock {
    ~RestoreSystemClock() { Date::setNowForTesting({}); }
};

TEST(Date, ATestClockReplacesTheSystemsUntilCleared)
{
    RestoreSystemClock restore;
    const Date fixed = Date::fromTimeIntervalSince1970(1362492429.25);
    Date::setNowForTesting([&] { return fixed; });
    EXPECT_EQ(Date::now(), fixed);

    Date::setNowForTesting({});
    auto system = std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    EXPECT_NEAR(Date::now().timeIntervalSince1970(), system, 5.0);
}

TEST(Date, TheClockCanBeSwappedWhileOtherThreadsReadIt)
{
    RestoreSystemClock restore;
    std::atomic<bool> stop = false;
    std::atomic<int> wrong = 0;
    std::vector<std::thread> readers;
    for (int i = 0; i < 4; ++i)
        readers.emplace_back([&] {
            while (!stop) {
                double t = Date::now().timeIntervalSince1970();
                if (t != 1000.0 && t != 2000.0 && t < 1.0e9)
                    ++wrong;
            }
        });
    for (int i = 0; i < 2000; ++i) {
        double t = i % 3 == 0 ? 1000.0 : 2000.0;
        if (i % 7 == 0)
            Date::setNowForTesting({});
        else
            Date::setNowForTesting([t] { return Date::fromTimeIntervalSince1970(t); });
    }
    stop = true;
    for (auto& reader : readers)
        reader.join();
    EXPECT_EQ(wrong, 0);
}

TEST(Date, TheDistantDatesAreTheFirstAndTheFourThousandAndFirstYears)
{
    fnd::DateFormatter formatter("yyyy-MM-dd HH:mm:ss", fnd::DateFormatter::TimeZone::utc());
    EXPECT_EQ(formatter.stringFromDate(Date::distantPast()), "0001-01-01 00:00:00");
    EXPECT_EQ(formatter.stringFromDate(Date::distantFuture()), "4001-01-01 00:00:00");
    EXPECT_LT(Date::distantPast(), Date::fromTimeIntervalSince1970(-1e10));
    EXPECT_GT(Date::distantFuture(), Date::now());
}

}  // namespace
