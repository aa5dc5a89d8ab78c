#include "NewsManager/NewsManager.h"

#include "NewsManager/BannerButton.h"
#include "NewsManager/InternetReachability.h"
#include "NewsManager/ShowedNews.h"

#include "uikit/Application.h"
#include "uikit/ViewBuilders.h"
#include "uikit/Window.h"

#include "foundation/DateFormatter.h"
#include "foundation/FileManager.h"
#include "foundation/Log.h"
#include "foundation/Paths.h"
#include "foundation/PropertyList.h"
#include "foundation/StringUtils.h"
#include "foundation/UserDefaults.h"

#include <algorithm>
#include <optional>

namespace {

const ui::Rect kTextFrame{0, 0, 1024, 20};

// A feed without a Last-Modified field (or an unreadable one) counts as the
// oldest possible; nothing the host serves predates the epoch.
constexpr fnd::Date kEarliestModification = fnd::Date::fromTimeIntervalSince1970(0);

fnd::Date lastModified(const net::HTTPHeaderFields& fields)
{
    auto text = fields.value("Last-Modified");
    if (!text)
        return kEarliestModification;
    fnd::DateFormatter formatter("EEE, dd MMM yyyy HH:mm:ss 'GMT'", fnd::DateFormatter::TimeZone::utc());
    formatter.setLocaleIdentifier("en_US");
    return formatter.dateFromString(*text).value_or(kEarliestModification);
}

std::string feedPath()
{
    return fnd::Paths::appendingPathComponent(Banner::getLibraryNewsDataPath(), NewsManager::kFeedFileName);
}

void removeFile(const std::string& path)
{
    if (!fnd::FileManager::fileExists(path))
        return;
    if (auto removed = fnd::FileManager::removeItem(path); !removed)
        fnd::log("Cannot remove " + path + ": " + removed.error().localizedDescription());
}

// The number of a "banner_<n>.png" name.
std::optional<int> frameNumber(const std::string& name)
{
    return fnd::Paths::numberInFileName(name, "banner_", ".png");
}

bool isFrameFileName(const std::string& name) { return fnd::lowercaseString(name).find("banner") != std::string::npos; }

bool isSettledState(const fnd::Value& entry)
{
    const fnd::Value& state = entry[kShowedNewsStateKey];
    return state == fnd::Value(kNewsStateLoaded) || state == fnd::Value(kNewsStateNeedShow);
}

}  // namespace

NewsManager& NewsManager::sharedNewsManager()
{
    // Never destroyed: the application delegate may ask it until the very end.
    static auto* const shared = new std::shared_ptr<NewsManager>(std::make_shared<NewsManager>());
    return **shared;
}

NewsManager::NewsManager() = default;

NewsManager::~NewsManager()
{
    if (feedDownload_)
        feedDownload_->cancel();
}

bool NewsManager::isEthernet() { return internetIsReachable(); }

void NewsManager::newsWithURL(const fnd::URL& url, bool needShow)
{
    if (!isEthernet())
        return;
    isShowingNews_ = false;
    const fnd::Value::Array showedNews = ShowedNews::read();
    updateBanner(showedNews);
    if (needShow && isNeedShowBanner(showedNews))
        showBanner();
    // A fetch still running (asked directly, not through the delegate's
    // check) gives way to this one.
    if (feedDownload_)
        feedDownload_->cancel();
    downloadingBanner_ = nullptr;
    isDownloading_ = true;
    feedDownload_ = NewsDownload::start(url, kMaxFeedBytes, [weak = weakSelf<NewsManager>()](const auto& outcome) {
        if (auto self = weak.lock())
            self->feedDidFinish(outcome);
    });
}

void NewsManager::setIsDownloading(bool downloading)
{
    isDownloading_ = downloading;
    if (!downloading)
        downloadingBanner_ = nullptr;
}

// A campaign whose frames are still downloading is not counted: making it due
// would show it incomplete and stop its frames for good.
void NewsManager::updateBanner(const fnd::Value::Array& showedNews)
{
    if (showedNews.empty() || !showedNews.back().isDictionary())
        return;
    fnd::Value::Dictionary current = showedNews.back().dictionaryValue();
    const int countRepeat = ShowedNews::wholeNumber(current[std::string(kShowedNewsCountRepeatKey)]).value_or(0);
    if (countRepeat == 0 || ShowedNews::currentState(showedNews) == kNewsStateLoading)
        return;
    const int countRepeated = ShowedNews::wholeNumber(current[std::string(kShowedNewsCountRepeatedKey)]).value_or(0);
    if (countRepeated < countRepeat) {
        current[std::string(kShowedNewsCountRepeatedKey)] = std::to_string(countRepeated + 1);
    } else {
        current[std::string(kShowedNewsCountRepeatedKey)] = "1";
        current[std::string(kShowedNewsStateKey)] = kNewsStateNeedShow;
    }
    fnd::Value::Array updated = showedNews;
    updated.back() = fnd::Value(std::move(current));
    ShowedNews::store(updated);
}

bool NewsManager::isNeedShowBanner(const fnd::Value::Array& showedNews)
{
    return ShowedNews::currentState(showedNews) == kNewsStateNeedShow;
}

bool NewsManager::dependingIsInstalled(const fnd::Value& depending)
{
    if (!depending.isArray())
        return false;
    const auto& application = ui::Application::sharedApplication();
    return std::any_of(depending.arrayValue().begin(), depending.arrayValue().end(),
                       [&](const fnd::Value& url) { return url.isString() && application.canOpenURL(url.string()); });
}

std::vector<std::string> NewsManager::getFramePathArray()
{
    const std::string folder = Banner::getLibraryNewsDataPath();
    auto listing = fnd::FileManager::contentsOfDirectory(folder);
    if (!listing) {
        fnd::log("Cannot list the news folder: " + listing.error().localizedDescription());
        return {};
    }
    std::vector<std::string> names;
    std::copy_if(listing->begin(), listing->end(), std::back_inserter(names), isFrameFileName);
    // The listing sorts by name, which would play banner_10 before banner_2.
    std::stable_sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        auto na = frameNumber(a), nb = frameNumber(b);
        if (na && nb)
            return *na < *nb;
        return na.has_value() && !nb.has_value();
    });
    std::vector<std::string> paths;
    for (const std::string& name : names)
        paths.push_back(fnd::Paths::appendingPathComponent(folder, name));
    return paths;
}

void NewsManager::feedDidFinish(const NewsDownload::Outcome& outcome)
{
    feedDownload_ = nullptr;
    if (const auto* error = std::get_if<fnd::Error>(&outcome)) {
        fnd::log("News wasn't fetched. Got error: " + error->localizedDescription());
        setIsDownloading(false);
        return;
    }
    feedArrived(std::get<NewsDownload::Reply>(outcome));
}

void NewsManager::feedArrived(const NewsDownload::Reply& reply)
{
    auto parsed = fnd::PropertyList::propertyListWithData(reply.body);
    if (!parsed || reply.statusCode == 404) {
        if (!parsed)
            fnd::log("News wasn't fetched. Got error: " + parsed.error().localizedDescription());
        forgetCampaigns();
        setIsDownloading(false);
        return;
    }
    const fnd::Value& feed = *parsed;
    if (feed["id"].isNull() || !ShowedNews::wholeNumber(feed["repeatNews"])) {
        fnd::log("News feed ignored: it needs an \"id\" and a \"repeatNews\" text holding a whole number");
        setIsDownloading(false);
        return;
    }

    const fnd::Date modified = lastModified(reply.headerFields);
    auto& defaults = fnd::UserDefaults::standard();
    const fnd::Value lastUpdate = defaults.objectForKey(kLastUpdateNewsKey);
    // Without an accepted feed yet, every feed is newer.
    const bool hasAccepted = lastUpdate.isDate();
    const bool newer = !hasAccepted || modified > lastUpdate.date();
    fnd::Value::Array showedNews = ShowedNews::read();
    const bool same = !showedNews.empty() && showedNews.back()["id"] == feed["id"];
    if (!same) {
        if (newer)
            for (const std::string& frame : getFramePathArray())
                removeFile(frame);
        removeFile(feedPath());
    }
    if (!newer) {
        setIsDownloading(false);
        return;
    }
    defaults.setObject(fnd::Value(modified), kLastUpdateNewsKey);
    if (auto written = fnd::FileManager::writeFileAtomically(feedPath(), reply.body); !written) {
        fnd::log("Cannot keep the news feed: " + written.error().localizedDescription());
        setIsDownloading(false);
        return;
    }
    const bool met = std::any_of(showedNews.begin(), showedNews.end(), [&](const fnd::Value& entry) {
        return entry["id"] == feed["id"] && isSettledState(entry);
    });
    if (met || dependingIsInstalled(feed["depending"])) {
        setIsDownloading(false);
        return;
    }
    fnd::Value entry = fnd::Value::dictionary({{std::string(kShowedNewsIdKey), feed["id"]},
                                               {std::string(kShowedNewsStateKey), kNewsStateLoading},
                                               {std::string(kShowedNewsCountRepeatKey), feed["repeatNews"]},
                                               {std::string(kShowedNewsCountRepeatedKey), feed["repeatNews"]}});
    if (same)
        showedNews.back() = std::move(entry);
    else
        showedNews.push_back(std::move(entry));
    ShowedNews::store(showedNews);
    startFrameDownloads(feed);
}

void NewsManager::startFrameDownloads(const fnd::Value& feed)
{
    downloadingBanner_ = Banner::initWithArray(feed["banner"]["frames"], weakSelf<NewsManager>());
    // The banner may end at once (all frames present) and be released meanwhile.
    auto banner = downloadingBanner_;
    banner->loadFrames(getFramePathArray().size());
}

void NewsManager::forgetCampaigns()
{
    for (const std::string& frame : getFramePathArray())
        removeFile(frame);
    ShowedNews::remove();
}

void NewsManager::showBanner()
{
    ui::Window* window = ui::Application::sharedApplication().keyWindow();
    auto feed = fnd::PropertyList::propertyListWithContentsOfFile(feedPath());
    if (!window || !feed) {
        fnd::log(window ? "News not shown: " + feed.error().localizedDescription()
                        : std::string("News not shown: there is no key window"));
        return;
    }
    ui::View* root = window->rootViewController() ? window->rootViewController()->view().get() : window;
    if (isViewLoaded())
        view()->removeFromSuperview();
    auto overlay = std::make_shared<ui::View>(root->frame());
    setView(overlay);
    root->addSubview(overlay);

    if (banner_)
        banner_->view()->removeFromSuperview();
    banner_ = Banner::initWithFramePathArray(getFramePathArray());
    const fnd::Value& settings = (*feed)["banner"];
    banner_->setAnimated(settings["isAnimated"].boolValue());
    banner_->setDuration(settings["countSeconds"].intValue());
    banner_->setIsRepeate(settings["isRepeat"].boolValue());
    banner_->showFrames();
    overlay->addSubview(banner_->view());
    const fnd::Value& text = (*feed)["text"];
    banner_->view()->addSubview(ui::makeLabel(kTextFrame, text.isString() ? text.string() : std::string(),
                                              ui::Font::systemFont(17), ui::Color::black(), ui::TextAlignment::Center));

    const fnd::Value& buttons = (*feed)["buttons"];
    for (const fnd::Value& item : buttons.isArray() ? buttons.arrayValue() : fnd::Value::Array{}) {
        auto button =
            std::make_shared<BannerButton>(ui::Rect(item["x"].doubleValue(), item["y"].doubleValue(),
                                                    item["width"].doubleValue(), item["height"].doubleValue()));
        button->setTitle(item["title"].isString() ? item["title"].string() : std::string());
        button->setStrUrl(item["action"].isString() ? item["action"].string() : std::string());
        button->setContentMode(ui::ContentMode::ScaleAspectFit);
        button->setBackgroundColor(ui::Color::clear());
        button->addTarget(button.get(), &BannerButton::openURL, ui::ControlEventTouchUpInside);
        overlay->addSubview(button);
    }

    isShowingNews_ = true;
    ShowedNews::markCurrentShown();
}

void NewsManager::showedBanner()
{
    isShowingNews_ = false;
    if (isNeedShowBanner(ShowedNews::read()))
        showBanner();
}
