#pragma once

#include "foundation/Value.h"

#include <optional>
#include <string>

// The writing front end: compact JSON text of a dictionary or an array, or
// nil (nullopt) after logging "-JSONRepresentation failed. Error is: <message>".
std::optional<std::string> JSONRepresentation(const fnd::Value& value);
