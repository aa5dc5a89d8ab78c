#pragma once

#include <functional>
#include <string_view>

namespace net {

// shExpMatch's shell expressions: '*' any run of characters, '?' one
// character, anything else itself. Matched by backtracking only to the last
// star, so at most |text| x |pattern| steps whatever the pattern (a regular
// expression built from it can take exponential time); `stop` is asked every
// few thousand steps, so that an evaluation past its bound stops here too.
// Text and pattern are UTF-8 (or the interpreter's CESU-8): '?' takes a
// whole character.
enum class ShellMatch { Match, NoMatch, Stopped };

ShellMatch matchShellExpression(std::string_view text, std::string_view pattern, const std::function<bool()>& stop);

}  // namespace net
