#pragma once

#include "ShareManager/PhotoAppLink/PALAppInfo.h"

#include "uikit/ActionSheet.h"

#include "graphics/Image.h"

#include "foundation/Thread.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// User-default keys of the partners' list and of its last fetch.
inline constexpr std::string_view kPALPListDictionaryKey = "PhotoAppLink_PListDictionary";
inline constexpr std::string_view kPALLastUpdateDateKey = "PhotoAppLink_LastUpdateDate";
inline constexpr std::string_view kPALPlistLastModifiedDateKey = "PhotoAppLink_PlistLastModifiedDate";
inline constexpr std::string_view kPALPlistLastETagKey = "PhotoAppLink_PlistLastETag";
inline constexpr std::string_view kPALAppIconCacheFolderName = "PhotoAppLink_AppIcons";
// Setting: the named pasteboard partners read the handed-over image from.
inline constexpr std::string_view kPhotoHandoffPasteboardSetting = "photo_handoff_pasteboard";
inline constexpr std::string_view kPhotoHandoffPasteboardDefault = "com.photoapplink.pasteboard";

// The hand-off pasteboard's name (setting `photo_handoff_pasteboard`).
std::string photoHandoffPasteboardName();

// The partner applications and the hand-off to one of them: the list (from
// the user defaults, where a refresh stores what the partners' host serves),
// the installed ones (destinations), those to get from the store (more apps),
// the icon cache, and the image on the shared pasteboard plus the partner's
// URL scheme. One per process, never destroyed. The refresh runs on a worker
// while the main thread reads the list: the list in memory is an immutable
// vector exchanged whole under a lock.
class PALManager : public ui::ActionSheetDelegate, public std::enable_shared_from_this<PALManager> {
public:
    // The most a fetched list or icon may weigh; a longer body is a failed fetch.
    static constexpr size_t kMaxFetchBytes = size_t(1) << 20;
    // A refresh within this many seconds of the last stored list only fills
    // the icon cache.
    static constexpr double kListLifetime = 4 * 60 * 60;
    static constexpr double kDefaultFetchTimeout = 30;

    static std::shared_ptr<PALManager> sharedPALManager();
    PALManager(const PALManager&) = delete;
    PALManager& operator=(const PALManager&) = delete;

    // Every partner but this application, or null when there is no list
    // (none stored, not launched yet, no "supportedApps"): null is never kept,
    // so a list stored later is seen on the next read.
    std::shared_ptr<const PALAppList> supportedApps();
    PALAppList destinationApps();
    PALAppList moreApps();

    // Puts the image on the hand-off pasteboard (persistent) as one item, PNG
    // when it has alpha, else JPEG at 0.99, then opens the partner's scheme.
    void invokeApplication(const PALAppInfo& app, const gfx::Image& image);
    // The image another application handed over, once: the pasteboard is
    // cleared.
    gfx::ImageRef popPassedInImage();

    // Drops the list in memory and starts, on a worker, a fetch of the list
    // (none stored, or older than kListLifetime) or only the icon download.
    // Answers the started worker.
    std::shared_ptr<fnd::Thread> updateSupportedAppsInBackground();
    // Fetches the list (setting `photoapplink_host`; unset: nothing, logged)
    // and then the icons. Blocks: meant for a worker.
    void requestSupportedAppURLSchemesUpdate();
    // Fetches and caches the icon of every partner of the stored list that
    // has none yet. Blocks: meant for a worker.
    void downloadAndCacheIconsForAllApps();

    static std::string appIconCacheDirectory();
    static void createAppIconCacheDirectory();
    static void clearAppIconCache();
    // The icon's file, named from the bundle identifier and the icon address's
    // last path component, both outside data: "/", "%" and a leading "." are
    // percent-encoded so the name stays in the folder. Nothing when either
    // part is empty.
    static std::optional<std::string> cachedIconPathForApp(const PALAppInfo& app);
    static std::optional<std::string> cachedIconPath(std::string_view bundleID, const std::string& thumbnailURL);
    gfx::ImageRef cachedIconForApp(const PALAppInfo& app) const;

    // "Send To" with one button per destination and "Cancel" last, the image
    // kept for the click; null without destinations.
    std::shared_ptr<ui::ActionSheet> actionSheetToSendImage(gfx::ImageRef image);
    void actionSheetClickedButtonAtIndex(ui::ActionSheet& sheet, int buttonIndex) override;
    void actionSheetCancel(ui::ActionSheet& sheet) override;
    const gfx::ImageRef& imageToSend() const { return imageToSend_; }

    // The destination at `index` of the list as it is now, or null (logged):
    // a refresh may have shortened the list since the index was shown.
    PALAppInfoRef destinationAppAt(size_t index, std::string_view caller);

    // For tests: the fetch time-out (a stalled host), and the list in memory
    // dropped as a refresh drops it.
    void setFetchTimeoutForTesting(double seconds) { fetchTimeout_ = seconds; }
    void forgetSupportedApps();

private:
    PALManager() = default;
    void fetchList();

    mutable std::mutex listMutex_;
    std::shared_ptr<const PALAppList> supportedApps_;
    gfx::ImageRef imageToSend_;
    std::atomic<double> fetchTimeout_ = kDefaultFetchTimeout;
};
