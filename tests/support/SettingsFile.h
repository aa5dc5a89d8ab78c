#pragma once

#include "foundation/FileManager.h"
#include "foundation/Paths.h"
#include "foundation/Settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace testing_support {

// Replaces the settings file of the test home with `text` and makes the
// process read it again; an empty text removes the file, so every setting is
// at its default. The write is atomic: a client thread still running from the
// test before never reads half a file.
inline void writeSettingsFile(const std::string& text)
{
    const std::string folder = fnd::Paths::preferencesDirectory();
    const std::string path = fnd::Paths::appendingPathComponent(folder, fnd::Settings::kFileName);
    if (text.empty()) {
        std::error_code error;
        std::filesystem::remove(path, error);
        ASSERT_FALSE(error) << "cannot remove " << path << ": " << error.message();
    } else {
        ASSERT_TRUE(fnd::FileManager::createDirectory(folder).ok()) << "cannot create " << folder;
        ASSERT_TRUE(fnd::FileManager::writeFileAtomically(path, text).ok()) << "cannot write " << path;
    }
    fnd::Settings::resetSharedForTesting();
}

}  // namespace testing_support
