#pragma once

#include <string_view>

namespace fnd {

// The program's name, the one its window shows: every text that names the
// program (titles, messages, captions, mail, print jobs, file names it
// sends) takes it from here, so that none names another program.
inline constexpr std::string_view kApplicationName = "Kestrova";

}  // namespace fnd
