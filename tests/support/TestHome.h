#pragma once

#include <string>

namespace testing_support {

// The private home every test process runs in ($KESTROVA_HOME), created fresh
// by the test main and removed when the process ends.
const std::string& testHome();

// Where the committed fixture files live (tests/fixtures).
std::string fixturePath(const std::string& name);

// A fresh, empty folder inside the test home.
std::string makeTempFolder(const std::string& prefix = "t");

}  // namespace testing_support
