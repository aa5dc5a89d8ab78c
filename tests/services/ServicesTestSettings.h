#pragma once

#include "foundation/FileManager.h"
#include "foundation/Paths.h"
#include "foundation/Settings.h"

#include <gtest/gtest.h>

#include <string>

namespace services_test {

// Replaces the settings file with `text` and makes the process read it.
inline void writeSettings(const std::string& text)
{
    const std::string folder = fnd::Paths::preferencesDirectory();
    ASSERT_TRUE(fnd::FileManager::createDirectory(folder).ok());
    ASSERT_TRUE(fnd::FileManager::writeFileAtomically(
                    fnd::Paths::appendingPathComponent(folder, fnd::Settings::kFileName), text)
                    .ok());
    fnd::Settings::resetSharedForTesting();
}

}  // namespace services_test
