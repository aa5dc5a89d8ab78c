#include "uikit/Application.h"

#include "uikit/AlertView.h"
#include "uikit/ViewController.h"
#include "uikit/Window.h"

#include "foundation/Log.h"
#include "foundation/NotificationCenter.h"
#include "foundation/RunLoop.h"

#include <algorithm>
#include <cctype>

namespace ui {

struct ApplicationMaker {
    static std::shared_ptr<Application> make() { return std::shared_ptr<Application>(new Application()); }
};

std::shared_ptr<Application> Application::shared()
{
    static std::shared_ptr<Application> app = ApplicationMaker::make();
    return app;
}

Application& Application::sharedApplication() { return *shared(); }

Window* Application::keyWindow() const { return static_cast<Window*>(keyWindow_.lock().get()); }

std::vector<std::shared_ptr<Window>> Application::windows() const { return windows_; }

InterfaceOrientation Application::statusBarOrientation() const
{
    if (Window* window = keyWindow(); window && window->rootViewController())
        return window->rootViewController()->interfaceOrientation();
    return InterfaceOrientation::LandscapeRight;
}

Window* Application::keyOrFirstWindow() const
{
    if (Window* key = keyWindow())
        return key;
    return windows_.empty() ? nullptr : windows_.front().get();
}

void Application::addWindow(const std::shared_ptr<Window>& window)
{
    if (window && std::find(windows_.begin(), windows_.end(), window) == windows_.end())
        windows_.push_back(window);
}

void Application::removeWindow(const Window* window)
{
    windows_.erase(std::remove_if(windows_.begin(), windows_.end(),
                                  [&](const std::shared_ptr<Window>& w) { return w.get() == window; }),
                   windows_.end());
    if (keyWindow_.lock().get() == window)
        keyWindow_.reset();
}

void Application::setKeyWindow(Window* window)
{
    keyWindow_ = window ? window->weak_from_this() : std::weak_ptr<Responder>();
}

std::string schemeOf(const std::string& url)
{
    const size_t colon = url.find(':');
    if (colon == std::string::npos || colon == 0)
        return {};
    std::string scheme = url.substr(0, colon);
    if (!std::isalpha(static_cast<unsigned char>(scheme[0])))
        return {};
    for (char& c : scheme) {
        const auto u = static_cast<unsigned char>(c);
        if (!std::isalnum(u) && c != '+' && c != '-' && c != '.')
            return {};
        c = char(std::tolower(u));
    }
    return scheme;
}

void Application::registerURLScheme(const std::string& scheme, URLHandler handler)
{
    const std::string s = schemeOf(scheme + ":");
    if (s.empty() || !handler) {
        fnd::log("registerURLScheme: \"" + scheme + "\" is not a scheme");
        return;
    }
    schemes_[s] = std::move(handler);
}

void Application::unregisterURLScheme(const std::string& scheme) { schemes_.erase(schemeOf(scheme + ":")); }

bool Application::canOpenURL(const std::string& url) const
{
    const std::string s = schemeOf(url);
    if (s.empty())
        return false;
    if (schemes_.count(s) != 0)
        return true;
    return schemeFallback_ && schemeFallback_->canOpenURL(s, url);
}

bool Application::openURL(const std::string& url)
{
    const std::string s = schemeOf(url);
    if (s.empty())
        return false;
    auto it = schemes_.find(s);
    if (it == schemes_.end()) {
        auto fallback = schemeFallback_;  // the fallback may replace itself
        return fallback && fallback->openURL(s, url);
    }
    URLHandler handler = it->second;  // the handler may change the registry
    return handler(url);
}

void Application::registerForRemoteNotificationTypes(unsigned /*types*/)
{
    std::weak_ptr<Application> weak = shared();
    fnd::RunLoop::main().post([weak] {
        auto app = weak.lock();
        if (!app || !app->delegate_)
            return;
        app->delegate_->applicationDidFailToRegisterForRemoteNotificationsWithError(
            *app,
            fnd::Error::make(kRemoteNotificationErrorDomain, kRemoteNotificationUnsupportedCode,
                             "remote notifications are not supported on this platform"));
    });
}

bool Application::launch(const fnd::Value& options)
{
    if (launched_) {
        fnd::log("the application was launched already");
        return false;
    }
    launched_ = true;
    terminated_ = false;
    bool ok = true;
    if (delegate_)
        ok = delegate_->applicationDidFinishLaunchingWithOptions(*this, options);
    state_ = ApplicationState::Active;
    if (delegate_)
        delegate_->applicationDidBecomeActive(*this);
    fnd::NotificationCenter::defaultCenter().post(std::string(kApplicationDidBecomeActiveNotification), this);
    return ok;
}

void Application::enterBackground()
{
    if (state_ == ApplicationState::Background || terminated_)
        return;
    // A window that lost the focus first has resigned already.
    if (state_ == ApplicationState::Active)
        resignActive();
    state_ = ApplicationState::Background;
    if (delegate_)
        delegate_->applicationDidEnterBackground(*this);
    fnd::NotificationCenter::defaultCenter().post(std::string(kApplicationDidEnterBackgroundNotification), this);
}

void Application::enterForeground()
{
    if (state_ != ApplicationState::Background || terminated_)
        return;
    state_ = ApplicationState::Inactive;
    if (delegate_)
        delegate_->applicationWillEnterForeground(*this);
    fnd::NotificationCenter::defaultCenter().post(std::string(kApplicationWillEnterForegroundNotification), this);
    state_ = ApplicationState::Active;
    if (delegate_)
        delegate_->applicationDidBecomeActive(*this);
    fnd::NotificationCenter::defaultCenter().post(std::string(kApplicationDidBecomeActiveNotification), this);
}

void Application::terminate()
{
    if (terminated_)
        return;
    terminated_ = true;
    if (delegate_)
        delegate_->applicationWillTerminate(*this);
    fnd::NotificationCenter::defaultCenter().post(std::string(kApplicationWillTerminateNotification), this);
}

void Application::receiveMemoryWarning()
{
    if (delegate_)
        delegate_->applicationDidReceiveMemoryWarning(*this);
    fnd::NotificationCenter::defaultCenter().post(std::string(kApplicationDidReceiveMemoryWarningNotification), this);
}

void Application::resignActive()
{
    if (state_ != ApplicationState::Active || terminated_)
        return;
    if (delegate_)
        delegate_->applicationWillResignActive(*this);
    fnd::NotificationCenter::defaultCenter().post(std::string(kApplicationWillResignActiveNotification), this);
    state_ = ApplicationState::Inactive;
}

void Application::becomeActive()
{
    if (!launched_ || state_ != ApplicationState::Inactive || terminated_)
        return;
    state_ = ApplicationState::Active;
    if (delegate_)
        delegate_->applicationDidBecomeActive(*this);
    fnd::NotificationCenter::defaultCenter().post(std::string(kApplicationDidBecomeActiveNotification), this);
}

bool Application::openURLFromOutside(const std::string& url, const std::string& sourceApplication)
{
    if (!delegate_)
        return false;
    return delegate_->applicationOpenURL(*this, url, sourceApplication, fnd::Value());
}

void Application::reset()
{
    AlertView::dismissAllWithoutCallbacks();
    if (auto fr = Responder::firstResponder())
        fr->resignFirstResponder();
    windows_.clear();
    keyWindow_.reset();
    schemes_.clear();
    schemeFallback_.reset();
    delegate_.reset();
    badgeNumber_ = 0;
    ignoring_ = 0;
    statusBarHidden_ = false;
    state_ = ApplicationState::Inactive;
    launched_ = false;
    terminated_ = false;
    networkActivity_ = false;
}

}  // namespace ui
