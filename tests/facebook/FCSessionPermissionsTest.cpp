#include "FCSessionTestSupport.h"

#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace session_test;

constexpr const char* kUnexpectedPublish =
    "FCConditionalLog: FCSession: a permission request for read permissions contains unexpected publish or manage "
    "permissions";
constexpr const char* kUnexpectedRead =
    "FCConditionalLog: FCSession: a permission request for publish or manage permissions contains unexpected read "
    "permissions";
constexpr const char* kNoAudience =
    "FCSession: Publish permissions were requested without specifying an audience; use "
    "FCSessionDefaultAudienceJustMe, FCSessionDefaultAudienceFriends, or FCSessionDefaultAudienceEveryone";
constexpr const char* kPublishInRead =
    "FCSession: Publish or manage permissions are not permited to to be requested with read permissions.";

TEST(FCSessionPermissionsTest, ValidatingARequest)
{
    struct Case {
        const char* name;
        FCSession::Permissions permissions;
        FCSessionDefaultAudience audience;
        bool systemAccount;
        bool isRead;
        std::vector<std::string> logged;
        const char* raised;  // null: passes
    };
    const std::vector<Case> cases{
        {"read with publish_stream, system account",
         {"user_photos", "publish_stream"},
         FCSessionDefaultAudienceNone,
         true,
         true,
         {kUnexpectedPublish},
         kPublishInRead},
        {"read with publish_stream, no system account",
         {"user_photos", "publish_stream"},
         FCSessionDefaultAudienceNone,
         false,
         true,
         {},
         nullptr},
        {"photo_upload alone, publish, everyone",
         {"photo_upload"},
         FCSessionDefaultAudienceEveryone,
         true,
         false,
         {kUnexpectedRead},
         nullptr},
        {"publish without audience, system account",
         {"publish_stream"},
         FCSessionDefaultAudienceNone,
         true,
         false,
         {},
         kNoAudience},
        {"publish with an unknown audience",
         {"publish_stream"},
         static_cast<FCSessionDefaultAudience>(15),
         true,
         false,
         {},
         kNoAudience},
        {"publish without audience, no system account",
         {"publish_stream"},
         FCSessionDefaultAudienceNone,
         false,
         false,
         {},
         nullptr},
        {"publish only, friends",
         {"publish_actions", "manage_pages", "ads_management", "create_event", "rsvp_event"},
         FCSessionDefaultAudienceFriends,
         true,
         false,
         {},
         nullptr},
        {"read only", {"email", "user_photos"}, FCSessionDefaultAudienceNone, true, true, {}, nullptr},
        {"empty list", {}, FCSessionDefaultAudienceNone, true, false, {}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::LogCapture log;
        try {
            FCSession::validateRequestForPermissions(c.permissions, c.audience, c.systemAccount, c.isRead);
            EXPECT_EQ(c.raised, nullptr);
        } catch (const FCInvalidOperationException& raised) {
            ASSERT_NE(c.raised, nullptr) << raised.reason();
            EXPECT_EQ(raised.reason(), c.raised);
        }
        EXPECT_EQ(log.lines(), c.logged);
    }
}

TEST(FCSessionPermissionsTest, TheKindsOfPermission)
{
    for (const char* publish :
         {"publish_stream", "publish_actions", "manage_pages", "ads_management", "create_event", "rsvp_event"})
        EXPECT_TRUE(FCSession::isPublishPermission(publish)) << publish;
    for (const char* read : {"photo_upload", "email", "user_photos", "friends_photos", "event", "", "Publish_stream"})
        EXPECT_FALSE(FCSession::isPublishPermission(read)) << read;
    EXPECT_TRUE(FCSession::areAllPermissionsReadPermissions({"email", "user_photos"}));
    EXPECT_TRUE(FCSession::areAllPermissionsReadPermissions({}));
    EXPECT_FALSE(FCSession::areAllPermissionsReadPermissions({"email", "publish_stream"}));

    EXPECT_EQ(FCSession::addBasicInfoPermission({"user_photos"}), (FCSession::Permissions{"user_photos", "email"}));
    EXPECT_EQ(FCSession::addBasicInfoPermission({"email", "a"}), (FCSession::Permissions{"email", "a"}));

    EXPECT_TRUE(FCSession::areRequiredPermissions({"c", "a", "a"}, {"a", "b", "c"}));
    EXPECT_TRUE(FCSession::areRequiredPermissions({}, {}));
    EXPECT_FALSE(FCSession::areRequiredPermissions({"a", "d"}, {"a", "b", "c"}));
    EXPECT_FALSE(FCSession::areRequiredPermissions({"a"}, {}));

    testing_support::LogCapture log;
    EXPECT_FALSE(FCSession::logIfFoundUnexpectedPermissions({"email"}, true));
    EXPECT_FALSE(FCSession::logIfFoundUnexpectedPermissions({"publish_stream"}, false));
    EXPECT_TRUE(log.lines().empty());
}

}  // namespace
