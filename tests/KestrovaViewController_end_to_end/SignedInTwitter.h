#pragma once

// The share manager's Twitter manager signed in as the loopback fake's user,
// as a sign-in kept from an earlier launch leaves it: no sign-in page comes.

#include "ShareManager/VTShareManager.h"
#include "ShareManager/twitter/VTTwitterShareManager.h"

#include "support/loopback/TwitterFakeSignIn.h"

#include <memory>

namespace kestrova_test {

inline std::shared_ptr<VTTwitterShareManager> signInTwitterAsTheFakeUser()
{
    std::shared_ptr<VTTwitterShareManager> twitter = VTShareManager::defaultManager()->twitterShareManager();
    testing_support::signInAsTheFakeUser(*twitter->twitterOAuth());
    return twitter;
}

}  // namespace kestrova_test
