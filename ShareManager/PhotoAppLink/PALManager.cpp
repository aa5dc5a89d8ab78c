#include "ShareManager/PhotoAppLink/PALManager.h"

#include "services/Pasteboard.h"

#include "uikit/Application.h"
#include "uikit/Device.h"
#include "uikit/Screen.h"

#include "graphics/ImageCodec.h"

#include "foundation/Bundle.h"
#include "foundation/FileManager.h"
#include "foundation/Log.h"
#include "foundation/Paths.h"
#include "foundation/Settings.h"
#include "foundation/StringUtils.h"
#include "foundation/URL.h"
#include "foundation/UserDefaults.h"

#include <algorithm>
#include <cctype>

namespace {

constexpr float kHandOffJPEGQuality = 0.99f;

std::string ownBundleIdentifier()
{
    const fnd::Value id = fnd::Bundle::main().objectForInfoDictionaryKey("CFBundleIdentifier");
    return id.isString() ? id.string() : std::string();
}

bool beginsWithIgnoringCase(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() &&
        std::equal(prefix.begin(), prefix.end(), text.begin(),
                   [](unsigned char a, unsigned char b) { return std::tolower(a) == std::tolower(b); });
}

// One part of an icon's file name, from outside data: a "/" would leave the
// folder and a leading "." could name ".." or hide the file; "%" is encoded
// too so that two different parts never give one name.
std::string iconNamePart(std::string_view part)
{
    std::string out;
    for (size_t i = 0; i < part.size(); ++i) {
        const char c = part[i];
        if (c == '/')
            out += "%2F";
        else if (c == '%')
            out += "%25";
        else if (c == '.' && i == 0)
            out += "%2E";
        else
            out += c;
    }
    return out;
}

PALAppList filtered(const std::shared_ptr<const PALAppList>& apps, const std::function<bool(const PALAppInfo&)>& keep)
{
    PALAppList out;
    if (apps)
        std::copy_if(apps->begin(), apps->end(), std::back_inserter(out),
                     [&](const PALAppInfoRef& a) { return keep(*a); });
    return out;
}

}  // namespace

std::string photoHandoffPasteboardName()
{
    return fnd::Settings::shared().string(kPhotoHandoffPasteboardSetting, std::string(kPhotoHandoffPasteboardDefault));
}

std::shared_ptr<PALManager> PALManager::sharedPALManager()
{
    // Never destroyed: workers may still be using it while the process exits.
    static auto* const manager = new std::shared_ptr<PALManager>(new PALManager);
    return *manager;
}

std::shared_ptr<const PALAppList> PALManager::supportedApps()
{
    {
        std::lock_guard lock(listMutex_);
        if (supportedApps_)
            return supportedApps_;
    }
    const fnd::Value stored = fnd::UserDefaults::standard().objectForKey(kPALPListDictionaryKey);
    if (!stored.isDictionary())
        return nullptr;
    if (const fnd::Value* launch = stored.find("launchDate");
        launch && launch->isDate() && launch->date() > fnd::Date::now())
        return nullptr;
    const fnd::Value* entries = stored.find("supportedApps");
    if (!entries || !entries->isArray())
        return nullptr;
    const std::string own = ownBundleIdentifier();
    auto apps = std::make_shared<PALAppList>();
    for (const fnd::Value& entry : entries->arrayValue()) {
        auto app = std::make_shared<const PALAppInfo>(entry);
        if (app->bundleID() != own)
            apps->push_back(std::move(app));
    }
    std::lock_guard lock(listMutex_);
    supportedApps_ = std::move(apps);
    return supportedApps_;
}

void PALManager::forgetSupportedApps()
{
    std::lock_guard lock(listMutex_);
    supportedApps_.reset();
}

PALAppList PALManager::destinationApps()
{
    return filtered(supportedApps(), [](const PALAppInfo& app) { return app.installed(); });
}

PALAppList PALManager::moreApps()
{
    // A partner made for the other kind of device is not offered.
    const std::string_view otherDevice =
        beginsWithIgnoringCase(ui::Device::currentDevice().model(), "iPad") ? "iPhone" : "iPad";
    return filtered(supportedApps(), [&](const PALAppInfo& app) {
        return !app.installed() && app.liveOnAppStore() && !beginsWithIgnoringCase(app.platform(), otherDevice);
    });
}

PALAppInfoRef PALManager::destinationAppAt(size_t index, std::string_view caller)
{
    const PALAppList destinations = destinationApps();
    if (index < destinations.size())
        return destinations[index];
    fnd::log(std::string(caller) + ": no partner application at " + std::to_string(index) + " of " +
             std::to_string(destinations.size()) + " (the list changed meanwhile); nothing handed over");
    return nullptr;
}

void PALManager::invokeApplication(const PALAppInfo& app, const gfx::Image& image)
{
    auto pasteboard = svc::Pasteboard::pasteboardWithName(photoHandoffPasteboardName(), true);
    if (!pasteboard || !app.scheme()) {
        fnd::log("the image cannot be handed to " + app.name() + ": no pasteboard or no scheme");
        return;
    }
    pasteboard->setPersistent(true);
    const gfx::Bitmap& bitmap = *image.bitmap();
    const bool alpha = gfx::hasAlpha(bitmap.alphaInfo());
    auto encoded = alpha ? gfx::encodePNG(bitmap) : gfx::encodeJPEG(bitmap, kHandOffJPEGQuality);
    if (!encoded) {
        fnd::log("the image for " + app.name() + " cannot be encoded: " + encoded.error().localizedDescription());
        return;
    }
    pasteboard->setData(std::move(*encoded), alpha ? svc::kPasteboardTypePNG : svc::kPasteboardTypeJPEG);
    ui::Application::sharedApplication().openURL(*app.scheme());
}

gfx::ImageRef PALManager::popPassedInImage()
{
    auto pasteboard = svc::Pasteboard::pasteboardWithName(photoHandoffPasteboardName(), true);
    if (!pasteboard)
        return nullptr;
    gfx::ImageRef image = pasteboard->image();
    pasteboard->setItems({});
    return image;
}

std::string PALManager::appIconCacheDirectory()
{
    return fnd::Paths::appendingPathComponent(fnd::Paths::cachesDirectory(), kPALAppIconCacheFolderName);
}

void PALManager::createAppIconCacheDirectory()
{
    const std::string folder = appIconCacheDirectory();
    if (fnd::FileManager::isDirectory(folder))
        return;
    if (auto made = fnd::FileManager::createDirectory(folder, true); !made)
        fnd::log("the icon cache " + folder + " cannot be made: " + made.error().localizedDescription());
}

void PALManager::clearAppIconCache()
{
    // An icon left behind is replaced at the next download: worth a line, not a failure.
    fnd::logIfFailed(fnd::FileManager::removeItemIfPresent(appIconCacheDirectory()),
                     "the icon cache cannot be cleared");
    createAppIconCacheDirectory();
}

std::optional<std::string> PALManager::cachedIconPath(std::string_view bundleID, const std::string& thumbnailURL)
{
    auto url = fnd::URL::parse(thumbnailURL);
    const std::string_view path = url ? std::string_view(url->path()) : std::string_view(thumbnailURL);
    const size_t slash = path.rfind('/');
    const std::string_view last = slash == std::string_view::npos ? path : path.substr(slash + 1);
    if (bundleID.empty() || last.empty())
        return std::nullopt;
    return fnd::Paths::appendingPathComponent(appIconCacheDirectory(),
                                              iconNamePart(bundleID) + "_" + iconNamePart(last));
}

std::optional<std::string> PALManager::cachedIconPathForApp(const PALAppInfo& app)
{
    if (!app.thumbnailURL())
        return std::nullopt;
    return cachedIconPath(app.bundleID(), *app.thumbnailURL());
}

gfx::ImageRef PALManager::cachedIconForApp(const PALAppInfo& app) const
{
    const auto path = cachedIconPathForApp(app);
    if (!path || !fnd::FileManager::fileExists(*path))
        return nullptr;
    gfx::ImageRef image = gfx::Image::fromFile(*path);
    if (!image)
        return nullptr;
    const float screenScale = ui::Screen::mainScreen().scale();
    if (screenScale == 2 && image->scale() <= 1)
        return gfx::Image::make(image->bitmap(), screenScale, image->orientation());
    return image;
}

std::shared_ptr<ui::ActionSheet> PALManager::actionSheetToSendImage(gfx::ImageRef image)
{
    const PALAppList destinations = destinationApps();
    if (destinations.empty())
        return nullptr;
    imageToSend_ = std::move(image);
    std::vector<std::string> names;
    for (const auto& app : destinations)
        names.push_back(app->name());
    return ui::ActionSheet::create(fnd::localizedString("Send To"), weak_from_this(), fnd::localizedString("Cancel"),
                                   {}, std::move(names));
}

void PALManager::actionSheetClickedButtonAtIndex(ui::ActionSheet& sheet, int buttonIndex)
{
    gfx::ImageRef image = std::move(imageToSend_);
    imageToSend_ = nullptr;
    if (buttonIndex < 0 || buttonIndex == sheet.cancelButtonIndex() || !image)
        return;
    if (auto app = destinationAppAt(size_t(buttonIndex), "Send To"))
        invokeApplication(*app, *image);
}

void PALManager::actionSheetCancel(ui::ActionSheet& /*sheet*/) { imageToSend_ = nullptr; }
