#pragma once

#include "foundation/Error.h"
#include "foundation/Value.h"

#include <memory>
#include <string>

namespace ui {

class Application;
class Window;

// The application's delegate (the platform's protocol). Every message is
// optional; the defaults do what the application does when a delegate does
// not answer.
class ApplicationDelegate {
public:
    virtual ~ApplicationDelegate() = default;

    // The window the delegate shows (the platform's `window` property).
    virtual std::shared_ptr<Window> window() const { return nullptr; }

    virtual bool applicationDidFinishLaunchingWithOptions(Application& app, const fnd::Value& /*options*/)
    {
        applicationDidFinishLaunching(app);
        return true;
    }
    virtual void applicationDidFinishLaunching(Application& /*app*/) {}
    virtual void applicationDidBecomeActive(Application& /*app*/) {}
    virtual void applicationWillResignActive(Application& /*app*/) {}
    virtual void applicationDidEnterBackground(Application& /*app*/) {}
    virtual void applicationWillEnterForeground(Application& /*app*/) {}
    virtual void applicationWillTerminate(Application& /*app*/) {}
    virtual void applicationDidReceiveMemoryWarning(Application& /*app*/) {}

    // application:handleOpenURL:
    virtual bool applicationHandleOpenURL(Application& /*app*/, const std::string& /*url*/) { return false; }
    // application:openURL:sourceApplication:annotation: (the default asks the older message)
    virtual bool applicationOpenURL(Application& app, const std::string& url, const std::string& /*sourceApplication*/,
                                    const fnd::Value& /*annotation*/)
    {
        return applicationHandleOpenURL(app, url);
    }

    virtual void applicationDidRegisterForRemoteNotificationsWithDeviceToken(Application& /*app*/,
                                                                             const fnd::Data& /*deviceToken*/)
    {
    }
    virtual void applicationDidFailToRegisterForRemoteNotificationsWithError(Application& /*app*/,
                                                                             const fnd::Error& /*error*/)
    {
    }
    virtual void applicationDidReceiveRemoteNotification(Application& /*app*/, const fnd::Value& /*userInfo*/) {}
};

}  // namespace ui
