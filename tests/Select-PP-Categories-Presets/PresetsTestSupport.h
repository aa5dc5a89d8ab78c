#pragma once

#include "Select-PP-Categories-Presets/CustomPresetsManager.h"

#include "support/TestHome.h"

#include "foundation/FileManager.h"
#include "foundation/NotificationCenter.h"
#include "foundation/Paths.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace presets_test {

inline std::string libraryFile(std::string_view name)
{
    return fnd::Paths::appendingPathComponent(fnd::Paths::libraryDirectory(), name);
}

inline std::vector<std::string> libraryListing()
{
    auto names = fnd::FileManager::contentsOfDirectory(fnd::Paths::libraryDirectory());
    return names ? *names : std::vector<std::string>{};
}

// The file's text, or what kept it from being read.
inline std::string readText(const std::string& path)
{
    auto text = fnd::FileManager::readTextFile(path);
    return text ? *text : "<" + text.error().localizedDescription() + ">";
}

// Every test starts as a fresh install: an empty Library folder and no
// shared manager yet; the test process keeps its home between tests.
class PresetsTest : public testing::Test {
protected:
    void SetUp() override
    {
        CustomPresetsManager::resetSharedForTesting();
        for (const std::string& name : libraryListing())
            ASSERT_TRUE(fnd::FileManager::removeItem(libraryFile(name)));
    }
    void TearDown() override { CustomPresetsManager::resetSharedForTesting(); }

    // As if the process had ended: the next shared manager reads the files.
    static CustomPresetsManager& restart()
    {
        CustomPresetsManager::resetSharedForTesting();
        return CustomPresetsManager::sharedCustomPresetsManager();
    }
    static CustomPresetsManager& manager() { return CustomPresetsManager::sharedCustomPresetsManager(); }
};

// Counts one notification from one sender while it lives.
class NotificationCounter {
public:
    NotificationCounter(std::string_view name, const void* sender)
        : token_(fnd::NotificationCenter::defaultCenter().observe(name, sender,
                                                                  [this](const fnd::Notification&) { ++count_; }))
    {
    }
    int count() const { return count_; }

private:
    int count_ = 0;
    fnd::ObservationToken token_;
};

inline fnd::Value entryNamed(std::string_view effectName)
{
    return fnd::Value::dictionary({{std::string(kCustomPresetEffectNameKey), std::string(effectName)}});
}

}  // namespace presets_test
