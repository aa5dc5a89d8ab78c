#pragma once

#include "network/HTTPCredentials.h"

#include "foundation/Error.h"

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace net {

// Where a credential is good: a server (host, port, scheme, realm) or a
// proxy (host, port, realm).
struct ProtectionSpace {
    static ProtectionSpace server(std::string host, int port, std::string protocol, std::optional<std::string> realm);
    static ProtectionSpace proxy(std::string host, int port, std::optional<std::string> realm);

    std::string host;
    int port = 0;
    std::string protocol;  // the URL scheme, or "http-proxy"
    std::optional<std::string> realm;

    // The one string that names the space in the store.
    std::string key() const;
};

// The default credential of each protection space, kept for the process in
// memory or, for the permanent store, also in a property-list file readable
// by the user only (0600), rewritten atomically on every change. A damaged
// file is set aside as ".corrupt" and read as empty.
class CredentialStorage {
public:
    // The store the engine uses: the permanent one under Library/, unless a
    // test put another in its place.
    static std::shared_ptr<CredentialStorage> shared();
    static void setShared(std::shared_ptr<CredentialStorage> storage);

    static std::shared_ptr<CredentialStorage> memory();
    static std::shared_ptr<CredentialStorage> permanent(std::string path);
    // Library/Credentials/Credentials.plist.
    static std::string defaultFilePath();

    std::optional<HTTPCredentials> defaultCredential(const ProtectionSpace& space) const;
    fnd::Result<void> setDefaultCredential(const HTTPCredentials& credentials, const ProtectionSpace& space);
    fnd::Result<void> removeDefaultCredential(const ProtectionSpace& space);

private:
    explicit CredentialStorage(std::optional<std::string> path);
    void loadLocked();
    fnd::Result<void> saveLocked() const;

    mutable std::mutex mutex_;
    std::optional<std::string> path_;  // none for the memory store
    std::map<std::string, HTTPCredentials> byKey_;
};

}  // namespace net
