#pragma once

#include <string>
#include <vector>

namespace testing_support {

// The fields of /proc/<pid>/stat after the program's name, the state first
// (then parent, process group, session, ...; proc(5)); none once the
// process has gone. The name may hold blanks and brackets, so the fields
// are read from after its last closing bracket.
std::vector<std::string> processStatFields(const std::string& pid);

}  // namespace testing_support
