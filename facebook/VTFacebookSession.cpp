#include "facebook/VTFacebookSession.h"

namespace {

std::function<bool(const std::string&)>& loginReplyClaim()
{
    static std::function<bool(const std::string&)> claim;
    return claim;
}

}  // namespace

bool VTFacebookSession::handleOpenURL(const std::string& url) { return loginReplyClaim() && loginReplyClaim()(url); }

void VTFacebookSession::setLoginReplyClaimForTesting(std::function<bool(const std::string& url)> claim)
{
    loginReplyClaim() = std::move(claim);
}
