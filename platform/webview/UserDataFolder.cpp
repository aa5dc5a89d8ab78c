#include "webview/UserDataFolder.h"

#include "foundation/Paths.h"

#include <cstdlib>

namespace ui {

namespace {

constexpr const char* kVariable = "XDG_DATA_HOME";

}  // namespace

void prepareUserDataFolderVariable()
{
    if (!std::getenv(kVariable))
        setenv(kVariable, (fnd::Paths::homeDirectory() + "/.local/share").c_str(), 0);
}

ScopedUserDataFolder::ScopedUserDataFolder(const std::string& folder)
{
    if (const char* value = std::getenv(kVariable))
        previous_ = value;
    setenv(kVariable, folder.c_str(), 1);
}

ScopedUserDataFolder::~ScopedUserDataFolder()
{
    if (previous_)
        setenv(kVariable, previous_->c_str(), 1);
    else
        unsetenv(kVariable);
}

}  // namespace ui
