#include "ShareManager/tumblr/VTTumblrShareManager.h"

#include "ShareManager/SignInFailure.h"
#include "ShareManager/UploadJPEG.h"
#include "ShareManager/VTShareManager.h"

#include "webclient/JSONValue.h"
#include "webclient/OCParameterAdditions.h"

#include "uikit/NavigationController.h"

#include "network/HTTPCookieStorage.h"
#include "network/RequestFailure.h"
#include "network/URLConnection.h"

#include "foundation/Bundle.h"
#include "foundation/DispatchQueue.h"
#include "foundation/Log.h"
#include "foundation/NotificationCenter.h"
#include "foundation/Settings.h"
#include "foundation/StringUtils.h"
#include "foundation/UserDefaults.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>

namespace {

std::string requiredTumblrSetting(std::string_view setting, std::string_view use)
{
    return requiredServiceSetting("Tumblr", setting, use);
}

std::string requiredTumblrHost(std::string_view setting, std::string_view use)
{
    return requiredServiceHost("Tumblr", setting, use);
}

double requestTimeout()
{
    return fnd::Settings::shared().real(kTumblrRequestTimeoutSetting, kTumblrDefaultRequestTimeout);
}

std::string textAt(const fnd::Value& dictionary, std::string_view key)
{
    const fnd::Value& value = dictionary.isDictionary() ? dictionary[std::string(key)] : fnd::Value();
    return value.isString() ? value.string() : std::string();
}

std::string toLower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

// One log line for a call of the service that failed.
void logTumblrFailure(const OCServiceTicket& ticket, const std::string& step, const std::string& cause)
{
    const auto& request = ticket.request();
    if (request && request->url())
        net::logRequestFailure("Tumblr", *request->url(), step + ": " + cause);
    else
        fnd::log("Tumblr: " + step + " failed: " + cause);
}

// Why the photo post failed; nothing when the service took it. A 2xx page
// that is not the service's JSON reply (a portal's or a proxy's page) is no
// post.
std::optional<std::string> photoPostFailure(const net::URLConnection::SynchronousResult& result)
{
    if (result.error)
        return net::requestFailureCause(*result.error);
    const int status = result.response ? result.response->statusCode() : 0;
    if (status < 200 || status > 299)
        return net::requestFailureCause(status);
    if (!JSONValue(result.data))
        return "the reply is not JSON";
    return std::nullopt;
}

// What the post needs, taken when it starts.
struct PhotoPost {
    gfx::ImageRef image;
    std::string caption;
    std::string blogURL;
    std::optional<OCToken> token;
    ServiceShareRun::CompletionBlock completion;
};

}  // namespace

std::shared_ptr<VTTumblrShareManager> VTTumblrShareManager::create()
{
    auto manager = std::shared_ptr<VTTumblrShareManager>(new VTTumblrShareManager());
    manager->openURLObservation_ = fnd::NotificationCenter::defaultCenter().observe(
        kVTShareManagerHandleOpenURLNotificationName, nullptr,
        [weak = std::weak_ptr<VTTumblrShareManager>(manager)](const fnd::Notification& notification) {
            if (auto self = weak.lock())
                self->handleOpenURL(notification);
        });
    manager->loadUserData();
    return manager;
}

std::string VTTumblrShareManager::blogAddressFromURL(std::string url)
{
    for (size_t at = url.find("http://"); at != std::string::npos; at = url.find("http://", at))
        url.erase(at, 7);
    const size_t first = url.find_first_not_of('/');
    if (first == std::string::npos)
        return {};
    return url.substr(first, url.find_last_not_of('/') - first + 1);
}

std::optional<std::string> VTTumblrShareManager::URLScheme() const
{
    const std::string name =
        fnd::Settings::shared().string(kTumblrURLTypeNameSetting, std::string(kTumblrDefaultURLTypeName));
    const fnd::Value types = fnd::Bundle::main().objectForInfoDictionaryKey("CFBundleURLTypes");
    if (!types.isArray())
        return std::nullopt;
    for (const fnd::Value& type : types.arrayValue()) {
        if (textAt(type, "CFBundleURLName") != name)
            continue;
        const fnd::Value& schemes = type["CFBundleURLSchemes"];
        if (schemes.isArray() && !schemes.arrayValue().empty() && schemes.arrayValue().front().isString())
            return toLower(schemes.arrayValue().front().string());
    }
    return std::nullopt;
}

// ---- requests

std::shared_ptr<OCMutableURLRequest> VTTumblrShareManager::signedRequest(std::string_view hostSetting,
                                                                         const std::string& path,
                                                                         std::optional<OCToken> token) const
{
    const std::string host = requiredTumblrHost(hostSetting, "requests");
    const std::string key = requiredTumblrSetting(kTumblrConsumerKeySetting, "requests");
    const std::string secret = requiredTumblrSetting(kTumblrConsumerSecretSetting, "requests");
    const std::optional<fnd::URL> url = host.empty() ? std::nullopt : fnd::URL::parse("http://" + host + path);
    if (!url || key.empty() || secret.empty())
        return nullptr;
    auto request = std::make_shared<OCMutableURLRequest>(*url, OCConsumer(key, secret), std::move(token));
    request->setHTTPMethod("POST");
    request->setTimeoutInterval(requestTimeout());
    return request;
}

// ---- sign-in

void VTTumblrShareManager::login()
{
    auto request = signedRequest(kTumblrWebHostSetting, std::string(kTumblrRequestTokenPath), std::nullopt);
    if (!request) {
        tokenStepFailed("Error getting request token from Tumblr: the service is not configured");
        return;
    }
    request->prepare();
    OCDataFetcher::create()->fetchDataWithRequest<VTTumblrShareManager>(
        request, shared_from_this(), &VTTumblrShareManager::requestTokenTicketDidFinishWithData,
        &VTTumblrShareManager::requestTokenTicketDidFailWithError);
}

void VTTumblrShareManager::tokenStepFailed(const std::string& what)
{
    fnd::log(what);
    VTShareManager::defaultManager()->hideWaitingAlert();
    showSignInFailureAlert("Tumblr", SignInFailure::NotCompleted);
}

void VTTumblrShareManager::tokenStepFailed(const OCServiceTicket& ticket, const std::string& step,
                                           const std::string& cause)
{
    logTumblrFailure(ticket, step, cause);
    VTShareManager::defaultManager()->hideWaitingAlert();
    showSignInFailureAlert("Tumblr", ticket.response() ? SignInFailure::NotCompleted : SignInFailure::Unreachable);
}

std::optional<OCToken> VTTumblrShareManager::tokenFromReply(const OCServiceTicket& ticket, const fnd::Data& data,
                                                            std::string_view kind)
{
    const std::string step = "getting the " + std::string(kind) + " token";
    if (!ticket.didSucceed()) {
        tokenStepFailed(ticket, step,
                        net::requestFailureCause(ticket.response() ? ticket.response()->statusCode() : 0));
        return std::nullopt;
    }
    OCToken token = OCToken::initWithHTTPResponseBody(std::string(data.begin(), data.end()));
    if (!token.isValid()) {
        tokenStepFailed(ticket, step, "the reply holds no token");
        return std::nullopt;
    }
    return token;
}

void VTTumblrShareManager::requestTokenTicketDidFinishWithData(const Ticket& ticket, const fnd::Data& data)
{
    std::optional<OCToken> token = tokenFromReply(*ticket, data, "request");
    if (!token)
        return;
    requestToken_ = std::move(token);
    showAuthorizationPage();
}

void VTTumblrShareManager::requestTokenTicketDidFailWithError(const Ticket& ticket, const fnd::Error& error)
{
    tokenStepFailed(*ticket, "getting the request token", net::requestFailureCause(error));
}

void VTTumblrShareManager::showAuthorizationPage()
{
    const std::string host = requiredTumblrHost(kTumblrWebHostSetting, "authorisation");
    const std::optional<fnd::URL> page =
        fnd::URL::parse("https://" + host + std::string(kTumblrAuthorizePath) + "?oauth_token=" + requestToken_->key());
    if (!page) {
        tokenStepFailed("the Tumblr authorisation page's address cannot be made (setting tumblr_web_host)");
        return;
    }
    std::shared_ptr<VTShareManager> shareManager = VTShareManager::defaultManager();
    if (!authorizationViewController_) {
        authorizationViewController_ = std::make_shared<TumblrAuthorizationViewController>();
        authorizationViewController_->setCallbackScheme(URLScheme().value_or(""));
        authorizationViewController_->setCloseBlock([weak = weak_from_this()] {
            if (auto self = weak.lock())
                self->closeAuthorizationScreen();
        });
        shareManager->presentModalViewControllerWithNavigationController(authorizationViewController_, true);
    }
    shareManager->hideWaitingAlert();
    authorizationViewController_->view();  // the web view is the interface's
    authorizationViewController_->webView()->loadRequest(net::URLRequest(*page));
}

void VTTumblrShareManager::closeAuthorizationScreen()
{
    // A chooser presented while the screen slides out would sit on the
    // leaving screen, stay behind when it goes, and cover the application.
    authorizationScreenClosing_ = true;
    VTShareManager::defaultManager()->dismissModalViewControllerAnimated(true, [weak = weak_from_this()] {
        auto self = weak.lock();
        if (!self)
            return;
        self->authorizationScreenClosing_ = false;
        if (std::exchange(self->blogChooserAwaitsClosing_, false))
            self->showBlogChooser();
    });
    authorizationViewController_.reset();
}

void VTTumblrShareManager::handleOpenURL(const fnd::Notification& notification)
{
    const fnd::Value& given = notification.userInfo()[std::string(kVTShareManagerNotificationURLKey)];
    const std::optional<fnd::URL> url = given.isString() ? fnd::URL::parse(given.string()) : std::nullopt;
    const std::optional<std::string> scheme = URLScheme();
    // Other services' callbacks come this way too.
    if (url && scheme && toLower(url->scheme()) == *scheme)
        assignOAuthVerifierFromURL(*url);
}

void VTTumblrShareManager::assignOAuthVerifierFromURL(const fnd::URL& url)
{
    const std::optional<std::string> verifier = url.queryValue("oauth_verifier");
    if (!verifier || verifier->empty()) {
        // The user refused access, or the callback is not the sign-in's.
        fnd::log("the Tumblr callback holds no verifier; the sign-in ends");
        return;
    }
    if (!requestToken_) {
        fnd::log("a Tumblr callback came without a sign-in under way; ignored");
        return;
    }
    OAuthVerifier_ = *verifier;
    requestAccessToken();
}

void VTTumblrShareManager::requestAccessToken()
{
    auto request = signedRequest(kTumblrWebHostSetting, std::string(kTumblrAccessTokenPath), requestToken_);
    if (!request) {
        tokenStepFailed("Error getting access token from Tumblr: the service is not configured");
        return;
    }
    setParameters(*request, {OCRequestParameter("oauth_verifier", OAuthVerifier_)});
    request->prepare();
    OCDataFetcher::create()->fetchDataWithRequest<VTTumblrShareManager>(
        request, shared_from_this(), &VTTumblrShareManager::accessTokenTicketDidFinishWithData,
        &VTTumblrShareManager::accessTokenTicketDidFailWithError);
}

void VTTumblrShareManager::accessTokenTicketDidFinishWithData(const Ticket& ticket, const fnd::Data& data)
{
    std::optional<OCToken> token = tokenFromReply(*ticket, data, "access");
    if (!token)
        return;
    accessToken_ = std::move(token);
    requestToken_.reset();
    isAuthorized_ = true;
    requestUserInfo();
}

void VTTumblrShareManager::accessTokenTicketDidFailWithError(const Ticket& ticket, const fnd::Error& error)
{
    tokenStepFailed(*ticket, "getting the access token", net::requestFailureCause(error));
}

void VTTumblrShareManager::requestUserInfo()
{
    auto request = signedRequest(kTumblrAPIHostSetting, std::string(kTumblrUserInfoPath), accessToken_);
    if (!request) {
        fnd::log("Error getting user info from Tumblr: the service is not configured");
        evaluatePostAuthorizationBlock();
        return;
    }
    request->prepare();
    OCDataFetcher::create()->fetchDataWithRequest<VTTumblrShareManager>(
        request, shared_from_this(), &VTTumblrShareManager::userInfoTicketDidFinishWithData,
        &VTTumblrShareManager::userInfoTicketDidFailWithError);
}

bool VTTumblrShareManager::readUserInfo(const OCServiceTicket& ticket, const fnd::Data& data)
{
    const std::optional<fnd::Value> json = JSONValue(data);
    const fnd::Value user =
        json && json->isDictionary() && (*json)["response"].isDictionary() ? (*json)["response"]["user"] : fnd::Value();
    const fnd::Value blogs = user.isDictionary() ? user["blogs"] : fnd::Value();
    if (!user.isDictionary() || !user["name"].isString() || !blogs.isArray()) {
        logTumblrFailure(ticket, "getting the user info",
                         json ? "the reply holds no user with a name and blogs" : "the reply is not JSON");
        return false;
    }
    fnd::Value::Array list;
    for (const fnd::Value& blog : blogs.arrayValue()) {
        const std::string url = blogAddressFromURL(textAt(blog, "url"));
        if (url.empty())
            continue;  // a blog without an address cannot be posted to
        list.push_back(fnd::Value::dictionary({{std::string(kTumblrUrlKey), fnd::Value(url)},
                                               {std::string(kTumblrBlogTitleKey), fnd::Value(textAt(blog, "title"))}}));
    }
    username_ = user["name"].string();
    userBlogs_ = std::move(list);
    if (userBlogs_.empty())
        fnd::log("the Tumblr user has no blog to post to");
    return true;
}

void VTTumblrShareManager::userInfoTicketDidFinishWithData(const Ticket& ticket, const fnd::Data& data)
{
    if (!ticket->didSucceed()) {
        const int status = ticket->response() ? ticket->response()->statusCode() : 0;
        logTumblrFailure(*ticket, "getting the user info", net::requestFailureCause(status));
        closeSignInScreens();
        evaluatePostAuthorizationBlock();
        return;
    }
    if (!readUserInfo(*ticket, data)) {
        closeSignInScreens();
        evaluatePostAuthorizationBlock();
        return;
    }
    verifyUserBlogs();
    saveUserData();
    if (userBlogs_.size() > 1) {
        showBlogChooser();
        return;
    }
    closeSignInScreens();
    evaluatePostAuthorizationBlock();
}

void VTTumblrShareManager::userInfoTicketDidFailWithError(const Ticket& ticket, const fnd::Error& error)
{
    logTumblrFailure(*ticket, "getting the user info", net::requestFailureCause(error));
    closeSignInScreens();
    evaluatePostAuthorizationBlock();
}

void VTTumblrShareManager::showBlogChooser()
{
    if (authorizationScreenClosing_) {
        blogChooserAwaitsClosing_ = true;
        return;
    }
    auto weak = weak_from_this();
    selectBlogViewController_ = std::make_shared<TumblrBlogSelectViewController>(
        userBlogs_, selectedBlogIndex_,
        [weak](size_t index) {
            if (auto self = weak.lock())
                self->selectBlog(index);
        },
        [weak] {
            if (auto self = weak.lock()) {
                self->closeSignInScreens();
                self->evaluatePostAuthorizationBlock();
            }
        });
    ui::NavigationController* navigation =
        authorizationViewController_ ? authorizationViewController_->navigationController() : nullptr;
    if (navigation) {
        selectBlogViewController_->setShowDoneButton(true);
        navigation->pushViewController(selectBlogViewController_, true);
    } else {
        VTShareManager::defaultManager()->presentModalViewControllerWithNavigationController(selectBlogViewController_,
                                                                                             true);
    }
}

void VTTumblrShareManager::selectBlog(size_t index)
{
    closeSignInScreens();
    if (index < userBlogs_.size()) {
        selectedBlogTitle_ = textAt(userBlogs_[index], kTumblrBlogTitleKey);
        selectedBlogURL_ = textAt(userBlogs_[index], kTumblrUrlKey);
        selectedBlogIndex_ = index;
        saveUserData();
    }
    evaluatePostAuthorizationBlock();
}

void VTTumblrShareManager::closeSignInScreens()
{
    if (!authorizationViewController_ && !selectBlogViewController_)
        return;
    VTShareManager::defaultManager()->dismissModalViewControllerAnimated(true);
    authorizationViewController_.reset();
    selectBlogViewController_.reset();
}

void VTTumblrShareManager::verifyUserBlogs()
{
    std::vector<std::string> urls, titles;
    for (const fnd::Value& blog : userBlogs_) {
        urls.push_back(textAt(blog, kTumblrUrlKey));
        titles.push_back(textAt(blog, kTumblrBlogTitleKey));
    }
    const auto urlAt = std::find(urls.begin(), urls.end(), selectedBlogURL_);
    const bool knownTitle = std::find(titles.begin(), titles.end(), selectedBlogTitle_) != titles.end();
    if (urlAt == urls.end()) {
        selectedBlogTitle_.clear();
        selectedBlogURL_.clear();
    } else if (!knownTitle || titles[size_t(urlAt - urls.begin())] != selectedBlogTitle_) {
        selectedBlogTitle_ = titles[size_t(urlAt - urls.begin())];
    }
    if (!selectedBlogURL_.empty() || userBlogs_.empty())
        return;
    selectedBlogURL_ = urls.front();
    selectedBlogTitle_ = titles.front();
    selectedBlogIndex_ = 0;
}

// ---- the post

void VTTumblrShareManager::uploadImage(const gfx::ImageRef& image, const std::string& caption)
{
    PhotoPost post{image, caption, selectedBlogURL_, accessToken_, completionBlock()};
    failedCaption_.reset();
    fnd::DispatchQueue::global()->async([self = shared_from_this(), post = std::move(post)] {
        bool posted = false;
        if (post.blogURL.empty() || !post.token) {
            fnd::log("Tumblr upload failed: no blog is chosen or nobody is signed in");
        } else if (auto request = self->signedRequest(
                       kTumblrAPIHostSetting, "/v2/blog/" + fnd::percentEncode(post.blogURL) + "/post", post.token)) {
            setParameters(*request, {OCRequestParameter("type", "photo"), OCRequestParameter("caption", post.caption)});
            request->prepare();
            std::optional<fnd::Data> jpeg =
                post.image ? shareJPEGData(*post.image, fnd::Value(), kJPEGQuality) : std::nullopt;
            if (jpeg) {
                attachFileWithName(*request, "data", "photo.jpg", "image/jpeg", *jpeg);
                net::URLConnection::SynchronousResult result =
                    net::URLConnection::sendSynchronousRequest(*request, kMaximumReplyBytes);
                const std::optional<std::string> cause = photoPostFailure(result);
                posted = !cause;
                if (cause)
                    net::logRequestFailure("Tumblr", *request->url(), "the photo post: " + *cause);
            }
        }
        fnd::DispatchQueue::main()->async([self, posted, caption = post.caption] {
            if (!posted)
                self->failedCaption_ = caption;
            if (posted)
                VTShareManager::showOneButtonAlert("", "Image uploaded to Tumblr");
            else
                VTShareManager::showOneButtonAlert("Error", "Tumblr upload failed");
        });
        if (post.completion)
            post.completion(*VTShareManager::defaultManager(), posted);
        fnd::DispatchQueue::main()->async([] { VTShareManager::defaultManager()->hideWaitingAlert(); });
    });
}

// ---- sign-out and storage

void VTTumblrShareManager::logoutWithLoginAgain(bool loginAgain)
{
    clearUserData();
    clearCookies();
    isAuthorized_ = false;
    if (loginAgain)
        login();
}

void VTTumblrShareManager::saveUserData() const
{
    fnd::UserDefaults& defaults = fnd::UserDefaults::standard();
    defaults.setObject(fnd::Value(accessToken_ ? accessToken_->key() : std::string()), kTumblrAccessTokenKey);
    defaults.setObject(fnd::Value(accessToken_ ? accessToken_->secret() : std::string()), kTumblrAccessTokenSecretKey);
    defaults.setObject(fnd::Value(userBlogs_), kTumblrUserBlogsKey);
    defaults.setObject(fnd::Value(username_), kTumblrUsernameKey);
    defaults.setObject(fnd::Value(selectedBlogTitle_), kTumblrSelectedBlogNameKey);
    defaults.setObject(fnd::Value(selectedBlogURL_), kTumblrSelectedBlogAddressKey);
    defaults.setInteger(int64_t(selectedBlogIndex_), kTumblrSelectedBlogIndexKey);
    defaults.synchronize();
}

void VTTumblrShareManager::loadUserData()
{
    const fnd::UserDefaults& defaults = fnd::UserDefaults::standard();
    const std::string key = defaults.stringForKey(kTumblrAccessTokenKey).value_or("");
    isAuthorized_ = !key.empty();
    if (!isAuthorized_)
        return;
    accessToken_ = OCToken(key, defaults.stringForKey(kTumblrAccessTokenSecretKey).value_or(""));
    userBlogs_ = defaults.arrayForKey(kTumblrUserBlogsKey).value_or(fnd::Value::Array());
    username_ = defaults.stringForKey(kTumblrUsernameKey).value_or("");
    selectedBlogTitle_ = defaults.stringForKey(kTumblrSelectedBlogNameKey).value_or("");
    selectedBlogURL_ = defaults.stringForKey(kTumblrSelectedBlogAddressKey).value_or("");
    selectedBlogIndex_ = size_t(std::max<int64_t>(0, defaults.integerForKey(kTumblrSelectedBlogIndexKey)));
}

void VTTumblrShareManager::clearUserData()
{
    fnd::UserDefaults& defaults = fnd::UserDefaults::standard();
    for (std::string_view key : {kTumblrAccessTokenKey, kTumblrAccessTokenSecretKey, kTumblrUserBlogsKey,
                                 kTumblrUsernameKey, kTumblrSelectedBlogNameKey, kTumblrSelectedBlogAddressKey})
        defaults.removeObjectForKey(key);
    defaults.setInteger(0, kTumblrSelectedBlogIndexKey);
    defaults.synchronize();
    accessToken_.reset();
    selectedBlogTitle_.clear();
    userBlogs_.clear();
    username_.clear();
    selectedBlogURL_.clear();
    selectedBlogIndex_ = 0;
}

void VTTumblrShareManager::clearCookies() const
{
    net::HTTPCookieStorage& storage = net::HTTPCookieStorage::sharedHTTPCookieStorage();
    for (std::string_view setting : {kTumblrWebHostSetting, kTumblrAPIHostSetting}) {
        const std::string host = requiredTumblrHost(setting, "sign-out's cookie clearing");
        if (std::optional<fnd::URL> url = host.empty() ? std::nullopt : fnd::URL::parse("http://" + host + "/"))
            for (const net::HTTPCookie& cookie : storage.cookiesForURL(*url))
                storage.deleteCookie(cookie);
    }
}
