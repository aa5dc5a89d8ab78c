#pragma once

#include "NewsManager/BannerDelegate.h"
#include "NewsManager/NewsDownload.h"

#include "uikit/View.h"

#include "graphics/Image.h"

#include "foundation/Value.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

// One campaign's frames: downloaded one after the other into the NewsData
// folder as "banner_%d.png" (made with initWithArray), or read back from there
// and shown as a picture or an animation (made with initWithFramePathArray).
class Banner : public std::enable_shared_from_this<Banner> {
public:
    // A frame larger than this is refused: the feed is remote and decides what is fetched.
    static constexpr size_t kMaxFrameBytes = size_t(20) << 20;
    // A failed frame is asked for again after these pauses, then given up.
    static constexpr double kRetryPauses[] = {2, 4, 8};

    // For downloading: the feed's frame URLs, in order. Only http and https
    // URLs are kept (anything else is skipped with a log line, so a feed
    // cannot make the editor read local files); an empty text stays, as it
    // ends the downloads where it stands.
    static std::shared_ptr<Banner> initWithArray(const fnd::Value& frameURLs, std::weak_ptr<BannerDelegate> delegate);
    // For showing: the frame files, in playing order. A file that does not
    // decode is skipped.
    static std::shared_ptr<Banner> initWithFramePathArray(const std::vector<std::string>& framePaths);
    ~Banner();

    // The folder of the feed and the frames, made when missing.
    static std::string getLibraryNewsDataPath();
    // "banner_<index>.png" in that folder.
    static std::string framePath(size_t index);

    // Starts downloading, `present` frame files being on disk already (they
    // are read, not fetched again). Ends with the delegate's
    // setIsDownloading(false): all frames present (the campaign becomes
    // "needShow"), an empty URL, or a frame that failed on every try (the
    // campaign stays "loading").
    void loadFrames(size_t present);
    // Puts the first frame, or the animation of all of them, into `view`.
    void showFrames();

    const std::vector<std::string>& framesURL() const { return framesURL_; }
    const std::vector<gfx::ImageRef>& frames() const { return frames_; }
    const ui::ViewRef& view() const { return view_; }
    bool isAnimated() const { return animated_; }
    void setAnimated(bool animated) { animated_ = animated; }
    int duration() const { return duration_; }
    void setDuration(int seconds) { duration_ = seconds; }
    bool isRepeate() const { return isRepeate_; }
    void setIsRepeate(bool repeat) { isRepeate_ = repeat; }

    Banner();

private:
    void downloadNextFrame();
    void frameDidFinish(const NewsDownload::Outcome& outcome);
    void frameFailed(const std::string& reason);
    void framesComplete();
    void endDownloads();

    std::vector<std::string> framesURL_;
    std::vector<gfx::ImageRef> frames_;
    ui::ViewRef view_;
    bool animated_ = false;
    int duration_ = 0;
    bool isRepeate_ = false;
    std::weak_ptr<BannerDelegate> delegate_;
    std::shared_ptr<NewsDownload> download_;
    size_t failures_ = 0;  // of the frame being fetched
};
