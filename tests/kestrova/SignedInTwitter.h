#pragma once

// The share manager's Twitter manager signed in as the loopback fake's user,
// as a sign-in kept from an earlier launch leaves it: no sign-in page comes.

#include "ShareManager/VTShareManager.h"
#include "ShareManager/twitter/VTTwitterShareManager.h"

#include "support/loopback/TwitterFakeService.h"

#include "webclient/OAuth.h"

#include <memory>

namespace kestrova_test {

inline std::shared_ptr<VTTwitterShareManager> signInTwitterAsTheFakeUser()
{
    using testing_support::TwitterFakeService;
    std::shared_ptr<VTTwitterShareManager> twitter = VTShareManager::defaultManager()->twitterShareManager();
    OAuth& oAuth = *twitter->twitterOAuth();
    oAuth.setOauth_token(TwitterFakeService::kAccessToken);
    oAuth.setOauth_token_secret(TwitterFakeService::kAccessTokenSecret);
    oAuth.setScreen_name(TwitterFakeService::kScreenName);
    oAuth.setOauth_token_authorized(true);
    return twitter;
}

}  // namespace kestrova_test
