#include "NewsManager/Banner.h"

#include "NewsManager/ShowedNews.h"
#include "NewsManager/WebURL.h"

#include "uikit/ImageView.h"

#include "foundation/FileManager.h"
#include "foundation/Log.h"
#include "foundation/Paths.h"
#include "foundation/RunLoop.h"
#include "foundation/URL.h"
#include "foundation/WeakSelf.h"

#include <iterator>

namespace {

const ui::Rect kBannerFrame{0, 0, 1024, 768};
constexpr std::string_view kNewsDataFolder = "NewsData";
constexpr const char* kRetrySelector = "downloadNextFrame";

}  // namespace

Banner::Banner() : view_(std::make_shared<ui::View>(kBannerFrame)) { view_->setBackgroundColor(ui::Color::clear()); }

Banner::~Banner()
{
    if (download_)
        download_->cancel();
    fnd::RunLoop::main().cancelPreviousPerformRequests(this);
}

std::shared_ptr<Banner> Banner::initWithArray(const fnd::Value& frameURLs, std::weak_ptr<BannerDelegate> delegate)
{
    auto banner = std::make_shared<Banner>();
    banner->delegate_ = std::move(delegate);
    if (!frameURLs.isArray())
        return banner;
    for (const fnd::Value& item : frameURLs.arrayValue()) {
        const std::string text = item.isString() ? item.string() : std::string("(not a text)");
        if (text.empty() || isWebURL(text))
            banner->framesURL_.push_back(text);
        else
            fnd::log("News frame skipped, not an http or https URL: " + text);
    }
    return banner;
}

std::shared_ptr<Banner> Banner::initWithFramePathArray(const std::vector<std::string>& framePaths)
{
    auto banner = std::make_shared<Banner>();
    for (const std::string& path : framePaths)
        if (gfx::ImageRef frame = gfx::Image::fromFile(path))
            banner->frames_.push_back(std::move(frame));
    return banner;
}

std::string Banner::getLibraryNewsDataPath()
{
    std::string folder = fnd::Paths::appendingPathComponent(fnd::Paths::libraryDirectory(), kNewsDataFolder);
    if (auto made = fnd::FileManager::createDirectory(folder, true); !made)
        fnd::log("Cannot make the news folder: " + made.error().localizedDescription());
    return folder;
}

std::string Banner::framePath(size_t index)
{
    return fnd::Paths::appendingPathComponent(getLibraryNewsDataPath(), "banner_" + std::to_string(index) + ".png");
}

void Banner::loadFrames(size_t present)
{
    if (present >= framesURL_.size()) {
        framesComplete();
        return;
    }
    frames_.clear();
    for (size_t i = 0; i < present; ++i)
        if (gfx::ImageRef frame = gfx::Image::fromFile(framePath(i)))
            frames_.push_back(std::move(frame));
    downloadNextFrame();
}

// The next frame is the one after those held, and is written under the
// number of frames held: a frame file that would not decode is fetched again.
void Banner::downloadNextFrame()
{
    const std::string& text = framesURL_[frames_.size()];
    if (text.empty()) {
        fnd::log("News frame " + std::to_string(frames_.size()) + " has no URL; the campaign stays incomplete");
        endDownloads();
        return;
    }
    download_ = NewsDownload::start(*fnd::URL::parse(text), kMaxFrameBytes,
                                    [weak = fnd::weakOf(this)](const NewsDownload::Outcome& outcome) {
                                        if (auto self = weak.lock())
                                            self->frameDidFinish(outcome);
                                    });
}

void Banner::frameDidFinish(const NewsDownload::Outcome& outcome)
{
    download_ = nullptr;
    if (const auto* error = std::get_if<fnd::Error>(&outcome)) {
        frameFailed(error->localizedDescription());
        return;
    }
    const auto& reply = std::get<NewsDownload::Reply>(outcome);
    auto image = gfx::Image::decode(reply.body);
    if (!image) {
        frameFailed("the answer of " + framesURL_[frames_.size()] + " is not an image (" +
                    image.error().localizedDescription() + ")");
        return;
    }
    auto png = (*image)->pngRepresentation();
    const std::string path = framePath(frames_.size());
    auto written = png ? fnd::FileManager::writeFileAtomically(path, *png) : fnd::Result<void>(png.error());
    if (!written) {
        frameFailed("cannot write " + path + ": " + written.error().localizedDescription());
        return;
    }
    failures_ = 0;
    frames_.push_back(*image);
    if (frames_.size() >= framesURL_.size())
        framesComplete();
    else
        downloadNextFrame();
}

void Banner::frameFailed(const std::string& reason)
{
    fnd::log("error " + reason);
    if (failures_ >= std::size(kRetryPauses)) {
        fnd::log("News frame " + framesURL_[frames_.size()] + " given up after " + std::to_string(failures_ + 1) +
                 " tries; the campaign stays incomplete");
        endDownloads();
        return;
    }
    fnd::RunLoop::main().performAfterDelay(
        kRetryPauses[failures_++], fnd::weakOf(this), [](Banner& banner) { banner.downloadNextFrame(); },
        kRetrySelector);
}

void Banner::framesComplete()
{
    ShowedNews::setCurrentState(kNewsStateNeedShow);
    endDownloads();
}

void Banner::endDownloads()
{
    auto keepAlive = shared_from_this();  // the delegate lets go of its banner here
    if (auto delegate = delegate_.lock())
        delegate->setIsDownloading(false);
}

void Banner::showFrames()
{
    if (frames_.empty())
        return;
    auto imageView = std::make_shared<ui::ImageView>(kBannerFrame);
    imageView->setContentMode(ui::ContentMode::ScaleAspectFit);
    imageView->setImage(frames_.front());
    if (animated_) {
        imageView->setAnimationImages(frames_);
        imageView->setAnimationDuration(duration_);
        imageView->setAnimationRepeatCount(isRepeate_ ? 0 : 1);
        imageView->startAnimating();
    }
    view_->addSubview(imageView);
}
