#include "facebook/dialogs/FCDialogCallback.h"
#include "facebook/dialogs/FCDialog.h"

#include "foundation/Date.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using FCDialogCallback::Kind;

struct NeedleCase {
    const char* address;
    std::optional<std::string> token;
};

TEST(FCDialogCallback, ReadsANeedleOnlyAtTheStartOrAfterASeparator)
{
    const NeedleCase cases[] = {
        {"fbconnect://success#access_token=T1&expires_in=5", "T1"},
        {"fbconnect://success?access_token=T1", "T1"},
        {"fbconnect://success#state=x&access_token=T1", "T1"},
        {"access_token=T2&x=1", "T2"},
        {"fbconnect://success#xaccess_token=T", std::nullopt},
        {"fbconnect://success#expires_in=5", std::nullopt},
        {"fbconnect://success#access_token=", ""},
        // "+" is part of a token, never a space; an escaped "+" reads the same.
        {"fbconnect://success#access_token=a%2Bb", "a+b"},
        {"fbconnect://success#access_token=a+b", "a+b"},
        {"fbconnect://success#access_token=%C3%A9t%C3%A9", "\xC3\xA9t\xC3\xA9"},
        // Malformed escapes, or escapes that make no UTF-8, are kept as written.
        {"fbconnect://success#access_token=a%2", "a%2"},
        {"fbconnect://success#access_token=a%zzb", "a%zzb"},
        {"fbconnect://success#access_token=%FF%FE", "%FF%FE"},
        {"#access_token=%", "%"},
    };
    for (const NeedleCase& c : cases) {
        EXPECT_EQ(FCDialogCallback::valueForKey(c.address, "access_token="), c.token) << c.address;
        EXPECT_EQ(FCDialog::getStringFromUrl(c.address, "access_token="), c.token) << c.address;
    }
    EXPECT_EQ(FCDialogCallback::valueForKey("", "access_token="), std::nullopt);
    EXPECT_EQ(FCDialogCallback::valueForKey("access_token=T", ""), std::nullopt);
}

TEST(FCDialogCallback, TellsCallbacksFromPages)
{
    const std::pair<const char*, Kind> cases[] = {
        {"fbconnect://success#access_token=T", Kind::Success},
        {"fbconnect://success?error=access_denied", Kind::Success},
        {"fbconnect://cancel", Kind::Cancel},
        {"fbconnect://cancel?error_code=190", Kind::Cancel},
        {"FBConnect://cancel", Kind::Cancel},
        {"fbconnect:cancel", Kind::Success},
        {"https://127.0.0.1/dialog/oauth", Kind::NotCallback},
        {"fbconnec", Kind::NotCallback},
        {"", Kind::NotCallback},
    };
    for (const auto& [address, kind] : cases)
        EXPECT_EQ(FCDialogCallback::classify(address), kind) << address;
}

TEST(FCDialogCallback, ExpiryIsSecondsFromNowOrTheDistantFuture)
{
    const fnd::Date now = fnd::Date::fromTimeIntervalSince1970(1.7e9);
    const std::pair<const char*, fnd::Date> cases[] = {
        {"fbconnect://success#access_token=T1&expires_in=5183999", now.addingTimeInterval(5183999)},
        {"fbconnect://success#access_token=T1&expires_in=0", fnd::Date::distantFuture()},
        {"fbconnect://success#access_token=T1", fnd::Date::distantFuture()},
        {"fbconnect://success#access_token=T1&expires_in=", fnd::Date::distantFuture()},
        {"fbconnect://success#access_token=T1&expires_in=soon", fnd::Date::distantFuture()},
        {"fbconnect://success#access_token=T1&expires_in=-5", fnd::Date::distantFuture()},
        {"fbconnect://success#access_token=T1&expires_in=99999999999999999999999", fnd::Date::distantFuture()},
    };
    for (const auto& [address, expiry] : cases)
        EXPECT_EQ(FCDialogCallback::expirationDate(address, now).timeIntervalSinceReferenceDate(),
                  expiry.timeIntervalSinceReferenceDate())
            << address;
}

TEST(FCDialogCallback, BoolParametersReadAsThePlatformReadsText)
{
    EXPECT_TRUE(FCDialog::testBoolUrlParam("fbconnect://success#ok=1&x", "ok"));
    EXPECT_TRUE(FCDialog::testBoolUrlParam("fbconnect://success#ok=true", "ok"));
    EXPECT_FALSE(FCDialog::testBoolUrlParam("fbconnect://success#ok=0", "ok"));
    EXPECT_FALSE(FCDialog::testBoolUrlParam("fbconnect://success#nook=1", "ok"));
    EXPECT_FALSE(FCDialog::testBoolUrlParam("fbconnect://success", "ok"));
}

TEST(FCDialogCallback, GeneratedURLEncodesValuesAndKeepsABareAddress)
{
    EXPECT_EQ(FCDialog::generateURL("https://h/dialog/oauth", {}), "https://h/dialog/oauth");
    EXPECT_EQ(FCDialog::generateURL("https://h/dialog/oauth", {{"redirect_uri", "fbconnect://success"}, {"a", "x y"}}),
              "https://h/dialog/oauth?a=x%20y&redirect_uri=fbconnect%3A%2F%2Fsuccess");
}

}  // namespace
