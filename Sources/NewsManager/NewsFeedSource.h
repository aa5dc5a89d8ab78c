#pragma once

#include "foundation/URL.h"

// What the application delegate asks of the news feed at launch and on every
// return to the foreground. The banner's manager implements it; until one is
// installed the editor asks a source that fetches nothing, so a build or a
// test without the banner still starts.
class NewsFeedSource {
public:
    virtual ~NewsFeedSource() = default;

    // Starts a fetch of the feed at `url`; with `needShow`, first shows a
    // campaign that is due.
    virtual void newsWithURL(const fnd::URL& url, bool needShow) = 0;
    // Whether a feed or frame download is running.
    virtual bool isDownloading() const = 0;

    // The source the editor asks; never null. Main thread only, like the
    // delegate that asks it.
    static NewsFeedSource& shared();
    // Installs `source` (kept by the caller for the rest of the run); null puts
    // the do-nothing source back.
    static void setShared(NewsFeedSource* source);
};
