#pragma once

namespace fnd {

// The C library's setenv moves the process's variable array when it adds a
// variable, and a getenv on another thread at that moment reads freed memory
// (proxy settings, the resolver and libcurl read variables on network
// threads). Changing a variable that is already set only swaps one entry.
// So every variable the process changes once threads run gets a value at
// start, before any thread, one that means what no value means:
// - XDG_DATA_HOME: "$HOME/.local/share", the folder it stands for unset;
// - XDG_RUNTIME_DIR: empty, which GLib and the desktop's programs take for
//   none.
// The web context's making swaps both (webview/UserDataFolder.h). A variable
// already set is left alone.
void prepareEnvironmentForThreads();

}  // namespace fnd
