#pragma once

// What the request tests share: the fake service, a fresh class-wide client
// state, open sessions from a cached token, and handlers that record what
// they were given.

#include "facebook/cache/FCDataDiskCache.h"
#include "facebook/core/FCLogger.h"
#include "facebook/core/FCSettings.h"
#include "facebook/json/FCQJJSON.h"
#include "facebook/requests/FCRequest.h"
#include "facebook/requests/FCRequestConnection.h"
#include "facebook/session/FCSession.h"
#include "facebook/transfers/FCURLConnection.h"

#include "support/loopback/FacebookFakeService.h"

#include "FCSessionTestSupport.h"

#include "graphics/Bitmap.h"
#include "graphics/Image.h"

#include "foundation/RunLoop.h"
#include "foundation/UserDefaults.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace request_test {

using testing_support::FacebookFakeService;

inline constexpr const char* kRequestToken = "EAABrequestToken7";
using session_test::kDay;

inline bool runUntil(const std::function<bool()>& condition) { return fnd::RunLoop::current().runUntil(condition, 30); }

// One handler call.
struct Call {
    std::optional<FCGraphValue> result;
    std::optional<fnd::Error> error;
    std::thread::id thread;
};

// The calls of one or more handlers, in the order they came.
struct Calls {
    std::shared_ptr<std::vector<std::pair<int, Call>>> log = std::make_shared<std::vector<std::pair<int, Call>>>();

    FCRequestHandler handler(int tag = 0) const
    {
        return [log = log, tag](FCRequestConnection&, const std::optional<FCGraphValue>& result,
                                const std::optional<fnd::Error>& error) {
            log->push_back({tag, Call{result, error, std::this_thread::get_id()}});
        };
    }
    size_t size() const { return log->size(); }
    const Call& operator[](size_t index) const { return log->at(index).second; }
    std::vector<int> tags() const
    {
        std::vector<int> tags;
        for (const auto& [tag, call] : *log)
            tags.push_back(tag);
        return tags;
    }
};

// The plain contents of a result (null when there is none).
inline fnd::Value resultValue(const Call& call) { return call.result ? call.result->value() : fnd::Value(); }

inline std::optional<std::string> queryValue(const FacebookFakeService::Request& request, const std::string& name)
{
    for (const auto& [key, value] : request.query)
        if (key == name)
            return value;
    return std::nullopt;
}

inline std::string text(const fnd::Data& data) { return std::string(data.begin(), data.end()); }

// The entries of the "batch" form field of a recorded batch.
inline fnd::Value batchEntries(const FacebookFakeService::Request& request)
{
    for (const auto& part : request.parts)
        if (part.name == "batch")
            return FCQJJSON().objectWithString(text(part.data)).value_or(fnd::Value());
    return {};
}

inline gfx::ImageRef solidImage(int width, int height)
{
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4, 0xff);
    return gfx::Image::make(gfx::Bitmap::create(width, height, gfx::AlphaInfo::PremultipliedFirst, pixels).value());
}

// The cached information a Facebook login leaves, refreshed `age` ago.
inline fnd::Value::Dictionary cachedToken(double age, const std::string& token = kRequestToken)
{
    const fnd::Date now = fnd::Date::now();
    return {
        {std::string(FCTokenInformationTokenKey), token},
        {std::string(FCTokenInformationExpirationDateKey), now.addingTimeInterval(60 * kDay)},
        {std::string(FCTokenInformationRefreshDateKey), now.addingTimeInterval(-age)},
        {std::string(FCTokenInformationIsFacebookLoginKey), true},
        {std::string(FCTokenInformationLoginTypeLoginKey), int(FCSessionLoginTypeFacebookApplication)},
        {std::string(FCTokenInformationPermissionsKey), fnd::Value::array({"basic_info"})},
    };
}

// The fake running, no session, no cached token, no logging, no install
// report scheduled by the sessions and transfers a test makes.
class RequestTest : public testing::Test {
protected:
    void SetUp() override
    {
        fake = FacebookFakeService::start();
        reset();
        startOver();
        FCSettings::setShouldAutoPublishInstall(false);
    }
    void TearDown() override
    {
        reset();
        FCSettings::resetInstallPublishingForTesting();
        fake.reset();
    }
    static void reset()
    {
        session_test::resetClientState();
        FCURLConnection::resetCDNSuffixesForTesting();
    }
    // No session any more, the fake's identifier the default one.
    static void startOver()
    {
        FCSession::resetForTesting();
        FCSession::setDefaultAppID(FacebookFakeService::kAppID);
    }

    // The active session, open on a cached token refreshed `age` ago (not
    // yet due for extension by default).
    std::shared_ptr<FCSession> openActiveSession(double age = 0, const std::string& token = kRequestToken)
    {
        EXPECT_TRUE(FCSessionTokenCachingStrategy().cacheTokenInformation(cachedToken(age, token)));
        auto session = FCSession::init();
        session->openWithCompletionHandler(nullptr);
        EXPECT_EQ(session->state(), FCSessionStateOpen);
        FCSession::setActiveSession(session);
        return session;
    }

    // Starts the connection and runs the loop until `expected` handler calls came.
    void run(const std::shared_ptr<FCRequestConnection>& connection, const Calls& calls, size_t expected = 1)
    {
        connection->start();
        EXPECT_TRUE(runUntil([&] { return calls.size() >= expected; })) << fake->log();
    }
    // The one request connection with `request`, run to its end.
    Call runOne(const std::shared_ptr<FCRequest>& request)
    {
        Calls calls;
        auto connection = FCRequestConnection::init();
        connection->addRequest(request, calls.handler());
        run(connection, calls);
        EXPECT_EQ(calls.size(), 1u);
        return calls.size() ? calls[0] : Call{};
    }

    std::vector<FacebookFakeService::Request> graphRequests(const std::string& path) const
    {
        return fake->requestsTo(FacebookFakeService::kGraphName, path);
    }

    std::unique_ptr<FacebookFakeService> fake;
};

}  // namespace request_test
