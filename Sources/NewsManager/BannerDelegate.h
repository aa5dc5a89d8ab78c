#pragma once

// What a banner downloading a campaign's frames tells its manager: the end of
// the downloads (setIsDownloading(false)), however they ended.
class BannerDelegate {
public:
    virtual ~BannerDelegate() = default;
    virtual bool isDownloading() const = 0;
    virtual void setIsDownloading(bool downloading) = 0;
};
