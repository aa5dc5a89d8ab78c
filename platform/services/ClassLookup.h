#pragma once

#include <functional>
#include <string_view>

namespace svc {

// Whether a platform class of that name exists here: the check callers make
// before using a service that older systems lacked ("UIPrintInteractionController",
// "UIPrintInfo", "MFMailComposeViewController").
bool classExists(std::string_view name);

// For tests of the paths taken on a system without a service: while set, the
// function answers classExists in place of this layer. An empty function
// restores the real answer.
void setClassExistsOverrideForTesting(std::function<bool(std::string_view name)> override);

}  // namespace svc
