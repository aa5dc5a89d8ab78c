#pragma once

#include "network/HTTPCookie.h"

#include "foundation/ObservationToken.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>
#include <wpe/webkit.h>

namespace ui {

// Keeps WebKit's cookies and the network layer's shared cookie storage the
// same, both ways: the storage is copied into WebKit's cookie manager at the
// start and on every change the storage announces (deletions included, so a
// sign-out reaches the pages), and what pages set or delete is copied back
// for the pages' URLs. WebKit's calls are asynchronous: a load waits until
// the copies made before it have landed (whenSettled). Main thread only; one
// for the process, beside the WebKit context.
class WebKitCookieMirror {
public:
    static WebKitCookieMirror& shared();

    // Runs `then` once every copy into WebKit made so far has landed (at
    // once when none is under way).
    void whenSettled(std::function<void()> then);
    // A page of this URL is shown: its cookies are copied back now and on WebKit's changes.
    void notePage(const std::string& url);

private:
    WebKitCookieMirror();
    void copyIn();
    void copyBack();
    struct CopyBackRequest;
    void copyBack(const std::string& page);
    void copiedBack(const CopyBackRequest& asked, const std::vector<net::HTTPCookie>& cookies);
    void settledOne();

    WebKitCookieManager* manager_;
    std::vector<net::HTTPCookie> mirrored_;  // as WebKit was last given them
    std::deque<std::string> pages_;          // recent page URLs, one per origin
    int pending_ = 0;                        // WebKit calls not yet answered
    uint64_t copiesIn_ = 0;                  // copies into WebKit started so far
    std::vector<std::function<void()>> waiting_;
    fnd::ObservationToken storageChanges_;
};

}  // namespace ui
