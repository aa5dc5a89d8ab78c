#pragma once

#include <optional>
#include <string>
#include <string_view>

// The path of the application bundle's resource `name`.`type` (type empty:
// the name as it is), or nullopt when there is none. The bundle's resource
// folder is the one the graphics layer's named images come from:
// $KESTROVA_RESOURCES, else "resources" beside the working folder; the
// environment is read on every call.
std::optional<std::string> PostProcessResourcePath(std::string_view name, std::string_view type);
