#include "facebook/core/FCLogger.h"
#include "facebook/core/FCSettings.h"
#include "facebook/core/FCUtility.h"

#include "support/LogCapture.h"

#include "foundation/Date.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Every test starts from a fresh process's logging state.
class FCLoggerTest : public testing::Test {
protected:
    void SetUp() override { reset(); }
    void TearDown() override
    {
        reset();
        fnd::Date::setNowForTesting({});
    }
    static void reset()
    {
        FCSettings::setLoggingBehavior({});
        FCLogger::resetForTesting();
    }
};

TEST_F(FCLoggerTest, WithNoBehaviourEnabledNothingIsWrittenAndNoSerialNumberTaken)
{
    testing_support::LogCapture log;
    FCLogger logger(FCLoggingBehaviorFCRequests);
    EXPECT_FALSE(logger.isActive());
    EXPECT_EQ(logger.loggerSerialNumber(), 0u);
    logger.appendString("request");
    logger.appendFormat("%d", 5);
    logger.appendKey("k", "v");
    logger.setContents("x");
    EXPECT_EQ(logger.contents(), "");
    logger.emitToNSLog();
    FCLogger::singleShotLogEntry(FCLoggingBehaviorFCRequests, "one");
    FCLogger::singleShotLogEntry(FCLoggingBehaviorFCRequests, "%@", "two");
    FCLogger::registerStringToReplace("secret", "HIDDEN");
    EXPECT_TRUE(log.lines().empty()) << log.text();

    FCSettings::setLoggingBehavior({std::string(FCLoggingBehaviorFCRequests)});
    FCLogger active(FCLoggingBehaviorFCRequests);
    EXPECT_TRUE(active.isActive());
    EXPECT_EQ(active.loggingBehavior(), FCLoggingBehaviorFCRequests);
    EXPECT_EQ(active.loggerSerialNumber(), 1111u);
    EXPECT_EQ(FCLogger::newSerialNumber(), 1112u);
    // The replacement asked for while nothing was enabled was not kept.
    active.appendString("secret");
    active.emitToNSLog();
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"FCSDKLog: secret"}));
}

TEST_F(FCLoggerTest, RegisteredTokensAreReplacedBeforeWriting)
{
    FCSettings::setLoggingBehavior({std::string(FCLoggingBehaviorFCRequests)});
    EXPECT_EQ(FCSettings::loggingBehavior(), FCSettings::BehaviorSet{"fc_requests"});
    ASSERT_FALSE(FCSettings::isLoggingBehaviorEnabled(FCLoggingBehaviorAccessTokens));
    // What a request does with its token while tokens are to be hidden.
    FCLogger::registerStringToReplace("EAAB123", "ACCESS_TOKEN_REMOVED");

    testing_support::LogCapture log;
    FCLogger logger(FCLoggingBehaviorFCRequests);
    logger.appendFormat("Request <#%u>:\n", logger.loggerSerialNumber());
    logger.appendKey("URL", "https://graph/me?access_token=EAAB123&x=EAAB123");
    logger.appendKey("Empty", "");
    EXPECT_EQ(logger.contents(), "Request <#1111>:\n  URL:\thttps://graph/me?access_token=EAAB123&x=EAAB123\n");
    logger.emitToNSLog();
    EXPECT_EQ(logger.contents(), "");
    EXPECT_EQ(log.lines(),
              (std::vector<std::string>{"FCSDKLog: Request <#1111>:\n  URL:\thttps://graph/me?"
                                        "access_token=ACCESS_TOKEN_REMOVED&x=ACCESS_TOKEN_REMOVED\n"}));
}

TEST_F(FCLoggerTest, LongEntriesAreCutAtTenThousandUnitsWithoutSplittingACharacter)
{
    FCSettings::setLoggingBehavior({std::string(FCLoggingBehaviorFCURLConnections)});
    testing_support::LogCapture log;
    const std::string exact(10000, 'a');
    FCLogger::singleShotLogEntry(FCLoggingBehaviorFCURLConnections, exact);
    FCLogger::singleShotLogEntry(FCLoggingBehaviorFCURLConnections, exact + "b");
    // An emoji takes two units: the one that would straddle the cut goes whole.
    const std::string emoji = "\xF0\x9F\x98\x80";
    FCLogger::singleShotLogEntry(FCLoggingBehaviorFCURLConnections, std::string(9999, 'c') + emoji);
    ASSERT_EQ(log.lines().size(), 3u);
    EXPECT_EQ(log.lines()[0], "FCSDKLog: " + exact);
    EXPECT_EQ(log.lines()[1], "FCSDKLog: TRUNCATED: " + exact);
    EXPECT_EQ(log.lines()[2], "FCSDKLog: TRUNCATED: " + std::string(9999, 'c'));
}

TEST_F(FCLoggerTest, TimedEntriesReportTheMillisecondsSinceTheirStart)
{
    FCSettings::setLoggingBehavior({std::string(FCLoggingBehaviorPerformanceCharacteristics)});
    double now = 4294967.0;  // the millisecond clock wraps in between
    fnd::Date::setNowForTesting([&] { return fnd::Date::fromTimeIntervalSince1970(now); });
    int request = 0;
    const FCLogTag tag(&request);
    testing_support::LogCapture log;
    FCLogger::registerCurrentTime(FCLoggingBehaviorPerformanceCharacteristics, tag);
    now += 0.5;
    FCLogger::singleShotLogEntry(FCLoggingBehaviorPerformanceCharacteristics, tag, "Login %@: ", "done");
    FCLogger::singleShotLogEntry(FCLoggingBehaviorPerformanceCharacteristics, tag, "again: ");  // start forgotten
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"FCSDKLog: Login done: 500 msec"}));
}

TEST_F(FCLoggerTest, TooManyOutstandingStartTimesAreReported)
{
    FCSettings::setLoggingBehavior({std::string(FCLoggingBehaviorPerformanceCharacteristics)});
    std::vector<char> objects(1001);
    testing_support::LogCapture log;
    for (char& object : objects)
        FCLogger::registerCurrentTime(FCLoggingBehaviorPerformanceCharacteristics, FCLogTag(&object));
    EXPECT_EQ(log.count("FCConditionalLog: Unexpectedly large number of outstanding perf logging start times, "
                        "something is likely wrong."),
              1u);
}

}  // namespace
