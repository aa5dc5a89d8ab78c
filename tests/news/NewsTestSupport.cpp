#include "NewsTestSupport.h"

#include "NewsManager/Banner.h"
#include "NewsManager/ShowedNews.h"

#include "network/ProxySettings.h"
#include "network/URLConnection.h"

#include "uikit/AlertView.h"

#include "graphics/Bitmap.h"
#include "graphics/ImageCodec.h"

#include "foundation/FileManager.h"
#include "foundation/Paths.h"
#include "foundation/PropertyList.h"
#include "foundation/RunLoop.h"
#include "foundation/UserDefaults.h"

#include <sys/stat.h>
#include <utime.h>

#include <filesystem>
#include <fstream>

namespace news_test {

namespace {

const std::string kFeedPath = "appdata/lumetrax/news/news.plist";

net::IPAddress ipAddress(const std::string& text) { return *net::IPAddress::parse(text); }

// Under the served root, readable by nginx's workers whatever user they run as.
void writeServedFile(const std::string& root, const std::string& relativePath, const std::string& bytes)
{
    const std::string path = root + "/" + relativePath;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    for (auto folder = std::filesystem::path(path).parent_path(); folder.string().size() > root.size();
         folder = folder.parent_path())
        chmod(folder.c_str(), 0755);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    chmod(path.c_str(), 0644);
}

}  // namespace

net::RoutingTable onlineRoutes()
{
    return {{{"lo", true, true, {{ipAddress("127.0.0.1"), 8}}}, {"eth0", true, false, {{ipAddress("192.0.2.10"), 24}}}},
            {{ipAddress("0.0.0.0"), 0, "eth0"}}};
}

net::RoutingTable loopbackOnlyRoutes() { return {{{"lo", true, true, {{ipAddress("127.0.0.1"), 8}}}}, {}}; }

testing_support::NginxServer& NewsTest::nginx()
{
    static auto server = testing_support::NginxServer::start();
    return *server;
}

void NewsTest::SetUp()
{
    routes_ = std::make_shared<net::FixedRoutingTable>(onlineRoutes());
    net::RoutingTableProvider::setCurrent(routes_);
    net::URLConnection::setProxySettings(net::ProxySettings::fromEnvironment({}));
    forgetNews();
    std::filesystem::remove_all(nginx().root + "/appdata");
    std::filesystem::remove_all(nginx().root + "/frames");
    driver.setRootViewController(std::make_shared<ui::ViewController>());
    manager_ = std::make_shared<NewsManager>();
}

void NewsTest::TearDown()
{
    manager_.reset();
    ui::AlertView::dismissAllWithoutCallbacks();
    net::URLConnection::setProxySettings(nullptr);
    net::RoutingTableProvider::setCurrent(nullptr);
}

void NewsTest::forgetNews()
{
    std::filesystem::remove_all(Banner::getLibraryNewsDataPath());
    auto& defaults = fnd::UserDefaults::standard();
    defaults.removeObjectForKey(kShowedNewsKey);
    defaults.removeObjectForKey(kLastUpdateNewsKey);
}

fnd::URL NewsTest::feedURL() const
{
    return *fnd::URL::parse("http://127.0.0.1:" + std::to_string(nginx().http) + "/files/" + kFeedPath);
}

std::string NewsTest::frameURL(const std::string& name) const
{
    return "http://127.0.0.1:" + std::to_string(nginx().http) + "/files/frames/" + name;
}

std::string NewsTest::closedPortURL(const std::string& path)
{
    return "http://127.0.0.1:" + std::to_string(testing_support::freeLoopbackPort()) + "/" + path;
}

void NewsTest::serveFeed(const fnd::Value& feed, time_t modified)
{
    serveFeedBytes(*fnd::PropertyList::stringWithPropertyList(feed), modified);
}

void NewsTest::serveFeedBytes(const std::string& bytes, time_t modified)
{
    writeServedFile(nginx().root, kFeedPath, bytes);
    const std::string path = nginx().root + "/" + kFeedPath;
    const utimbuf times{modified, modified};
    ASSERT_EQ(utime(path.c_str(), &times), 0);
}

void NewsTest::removeFeed() { std::filesystem::remove(nginx().root + "/" + kFeedPath); }

std::string NewsTest::serveFile(const std::string& relativePath, const std::string& bytes)
{
    writeServedFile(nginx().root, "frames/" + relativePath, bytes);
    return frameURL(relativePath);
}

std::string NewsTest::serveFrame(const std::string& name, int width) { return serveFile(name, png(width)); }

std::string png(int width)
{
    auto bitmap =
        gfx::Bitmap::create(width, 2, gfx::AlphaInfo::NoneSkipFirst, std::vector<uint8_t>(width * 2 * 4, 0x80));
    auto bytes = gfx::encodePNG(**bitmap);
    return std::string(bytes->begin(), bytes->end());
}

fnd::Value NewsTest::campaign(const fnd::Value& id, const std::vector<std::string>& frames,
                              const std::string& repeatNews)
{
    fnd::Value::Array urls(frames.begin(), frames.end());
    return fnd::Value::dictionary({
        {"id", id},
        {"text", "Autumn looks are here"},
        {"banner",
         fnd::Value::dictionary(
             {{"frames", fnd::Value(urls)}, {"isAnimated", false}, {"isRepeat", false}, {"countSeconds", 4}})},
        {"buttons",
         fnd::Value::array({
             fnd::Value::dictionary(
                 {{"x", 900}, {"y", 20}, {"width", 100}, {"height", 40}, {"title", "Close"}, {"action", "close"}}),
             fnd::Value::dictionary({{"x", 412},
                                     {"y", 700},
                                     {"width", 200},
                                     {"height", 44},
                                     {"title", "Learn more"},
                                     {"action", "https://example.test/autumn"}}),
         })},
        {"depending", fnd::Value::array()},
        {"repeatNews", repeatNews},
        {"verticalOrientation", false},
    });
}

bool NewsTest::fetch(bool needShow)
{
    manager_->newsWithURL(feedURL(), needShow);
    return fnd::RunLoop::main().runUntil([&] { return !manager_->isDownloading(); }, 20);
}

void NewsTest::storeDueCampaign(const fnd::Value& feed, const std::vector<int>& frameWidths)
{
    const std::string folder = Banner::getLibraryNewsDataPath();
    ASSERT_TRUE(fnd::PropertyList::writePropertyList(feed, fnd::Paths::appendingPathComponent(folder, "news.plist")));
    for (size_t i = 0; i < frameWidths.size(); ++i)
        ASSERT_TRUE(fnd::FileManager::writeFileAtomically(Banner::framePath(i), png(frameWidths[i])));
    ShowedNews::store({fnd::Value::dictionary({{"id", feed["id"]},
                                               {"isLoading", "needShow"},
                                               {"countRepeat", feed["repeatNews"]},
                                               {"countRepeated", feed["repeatNews"]}})});
}

std::vector<std::string> newsDataFiles()
{
    auto files = fnd::FileManager::contentsOfDirectory(Banner::getLibraryNewsDataPath());
    return files ? *files : std::vector<std::string>{};
}

std::string storedFeed()
{
    auto text = fnd::FileManager::readTextFile(
        fnd::Paths::appendingPathComponent(Banner::getLibraryNewsDataPath(), NewsManager::kFeedFileName));
    return text ? *text : std::string();
}

int frameWidth(size_t index)
{
    auto image = gfx::Image::decodeFile(Banner::framePath(index));
    return image ? (*image)->pixelWidth() : 0;
}

fnd::Value::Array showedNews() { return ShowedNews::read(); }

ui::View* NewsTest::overlay() const
{
    if (!manager_->isViewLoaded() || !manager_->view()->superview())
        return nullptr;
    return manager_->view().get();
}

}  // namespace news_test
