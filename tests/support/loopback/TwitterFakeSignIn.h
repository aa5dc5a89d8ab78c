#pragma once

// A Twitter sign-in as the loopback fake's user, as a sign-in kept from an
// earlier launch leaves it: the tests that post need no sign-in page.

#include "support/loopback/TwitterFakeService.h"

#include "webclient/OAuth.h"

namespace testing_support {

inline void signInAsTheFakeUser(OAuth& oAuth)
{
    oAuth.setOauth_token(TwitterFakeService::kAccessToken);
    oAuth.setOauth_token_secret(TwitterFakeService::kAccessTokenSecret);
    oAuth.setScreen_name(TwitterFakeService::kScreenName);
    oAuth.setOauth_token_authorized(true);
}

}  // namespace testing_support
