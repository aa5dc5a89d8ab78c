#include "facebook/VTFacebookSession.h"

bool VTFacebookSession::handleOpenURL(const std::string& /*url*/) { return false; }
