#pragma once

#include <string_view>

namespace svc {

// Whether a platform class of that name exists here: the check callers make
// before using a service that older systems lacked ("UIPrintInteractionController",
// "UIPrintInfo", "MFMailComposeViewController").
bool classExists(std::string_view name);

}  // namespace svc
