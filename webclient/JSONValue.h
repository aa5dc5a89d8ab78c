#pragma once

#include "foundation/Value.h"

#include <optional>
#include <string_view>

// The parsing front ends: the value of a JSON text, or nil (nullopt) after
// logging "-JSONValue failed. Error is: <message>".
std::optional<fnd::Value> JSONValue(std::string_view text);
std::optional<fnd::Value> JSONValue(const fnd::Data& data);
