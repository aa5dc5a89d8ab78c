#pragma once

#include <optional>
#include <string>

namespace ui {

// WebKit keeps some of a site's data (the device-id hash salts) under GLib's
// user data folder, "~/.local/share/wpe", with no setting of its own, where
// everything else follows the data manager's base folders. GLib reads that
// folder from XDG_DATA_HOME once, on first use, which is the web context's
// making: while it is made, the variable names a folder of the editor's own,
// and is put back after, since the editor's own folders and the programs it
// starts read it. The process gives the variables swapped here a value at
// start (fnd::prepareEnvironmentForThreads), so that a swap only replaces a
// value and never grows the environment while other threads read it.

// XDG_DATA_HOME is `folder` while the object lives.
class ScopedUserDataFolder {
public:
    explicit ScopedUserDataFolder(const std::string& folder);
    ~ScopedUserDataFolder();
    ScopedUserDataFolder(const ScopedUserDataFolder&) = delete;
    ScopedUserDataFolder& operator=(const ScopedUserDataFolder&) = delete;

private:
    std::optional<std::string> previous_;
};

// GLib's runtime folder ($XDG_RUNTIME_DIR), where a page load looks for the
// session bus, is also read once, on first use; without the variable (no
// desktop session) GLib makes "~/.cache" for it. While the object lives, an
// unset or empty variable names `folder` (made, private), GLib's value is
// fixed to it, and the variable is put back after. A set one is left alone.
class ScopedRuntimeFolder {
public:
    explicit ScopedRuntimeFolder(const std::string& folder);
    ~ScopedRuntimeFolder();
    ScopedRuntimeFolder(const ScopedRuntimeFolder&) = delete;
    ScopedRuntimeFolder& operator=(const ScopedRuntimeFolder&) = delete;

private:
    bool set_ = false;
    std::optional<std::string> previous_;  // an empty value
};

}  // namespace ui
