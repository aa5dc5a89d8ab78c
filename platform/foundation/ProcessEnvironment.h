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
//
// One variable is set whatever it held: G_TLS_GNUTLS_PRIORITY, the TLS floor
// of GLib's TLS backend (GnuTLS), which the web view's WebKit network process
// inherits when WebKit starts it, and starts again after a crash, at any
// time. It asks, in GnuTLS's words, what the network layer's floor
// (network/TLSClientContext.h) asks beyond GnuTLS's defaults: TLS 1.2 or
// 1.3; no RSA key exchange, so every suite has forward secrecy; no SHA-1
// signature in the handshake; and the "medium" profile, 112 bits of
// strength (no RSA or Diffie-Hellman key under 2048 bits). GnuTLS's "NORMAL"
// cipher suites already leave out those that encrypt nothing or
// authenticate no one. Without "%COMPAT" its hello offers the extended
// master secret and encrypt-then-MAC, as the network layer's does.
// A value the process was started with is replaced (the floor is no
// setting), and the programs the process starts inherit this one.
inline constexpr const char* kGLibTLSPriority =
    "NORMAL:-VERS-ALL:+VERS-TLS1.3:+VERS-TLS1.2:-RSA:-SIGN-RSA-SHA1:-SIGN-ECDSA-SHA1:-SIGN-DSA-SHA1:%PROFILE_MEDIUM";
void prepareEnvironmentForThreads();

}  // namespace fnd
