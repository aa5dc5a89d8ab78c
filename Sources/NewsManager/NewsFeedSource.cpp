#include "NewsManager/NewsFeedSource.h"

namespace {

class NoNewsFeed final : public NewsFeedSource {
public:
    void newsWithURL(const fnd::URL&, bool) override {}
    bool isDownloading() const override { return false; }
};

NoNewsFeed noNewsFeed;
NewsFeedSource* installedSource = nullptr;

}  // namespace

NewsFeedSource& NewsFeedSource::shared() { return installedSource ? *installedSource : noNewsFeed; }

void NewsFeedSource::setShared(NewsFeedSource* source) { installedSource = source; }
