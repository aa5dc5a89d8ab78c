#pragma once

#include "foundation/Paths.h"
#include "foundation/Settings.h"

#include <filesystem>
#include <fstream>
#include <string>

namespace testing_support {

// Writes the settings file of the test home and makes it the shared settings;
// an empty text removes the file (every setting at its default).
inline void useSettings(const std::string& text)
{
    const std::string path =
        fnd::Paths::appendingPathComponent(fnd::Paths::preferencesDirectory(), fnd::Settings::kFileName);
    if (text.empty())
        std::filesystem::remove(path);
    else
        std::ofstream(path) << text;
    fnd::Settings::resetSharedForTesting();
}

}  // namespace testing_support
