#pragma once

#include <string>

// A new universally unique identifier in its 36-character text form
// (upper-case hexadecimal digits in groups of 8-4-4-4-12 joined by hyphens).
// Names preset preview files. Safe from any thread.
std::string stringWithUUID();
