#include "webview/UserDataFolder.h"

#include <cstdlib>
#include <glib.h>
#include <sys/stat.h>

namespace ui {

namespace {

constexpr const char* kVariable = "XDG_DATA_HOME";
constexpr const char* kRuntimeVariable = "XDG_RUNTIME_DIR";

}  // namespace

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

ScopedRuntimeFolder::ScopedRuntimeFolder(const std::string& folder)
{
    // GLib takes an empty value for none.
    const char* value = std::getenv(kRuntimeVariable);
    if (value && *value)
        return;
    if (value)
        previous_ = value;
    g_mkdir_with_parents(folder.c_str(), 0700);
    chmod(folder.c_str(), 0700);
    setenv(kRuntimeVariable, folder.c_str(), 1);
    set_ = true;
    g_get_user_runtime_dir();
}

ScopedRuntimeFolder::~ScopedRuntimeFolder()
{
    if (!set_)
        return;
    if (previous_)
        setenv(kRuntimeVariable, previous_->c_str(), 1);
    else
        unsetenv(kRuntimeVariable);
}

}  // namespace ui
