#pragma once

#include "foundation/Error.h"

#include <string>

namespace svc {

// Claims the first free name `prefix` + n + `suffix` in `folder` (n from 1)
// by creating it exclusively, so that saves running at once, or a file
// already there, never meet on one name. The caller then puts the content in
// place (an atomic write over the empty claim) or removes the claim.
fnd::Result<std::string> claimNumberedFileName(const std::string& folder, const std::string& prefix,
                                               const std::string& suffix);

}  // namespace svc
