#pragma once

#include <atomic>
#include <string>
#include <string_view>

namespace ui {

enum class DeviceOrientation {
    Unknown = 0,
    Portrait = 1,
    PortraitUpsideDown = 2,
    LandscapeLeft = 3,
    LandscapeRight = 4,
    FaceUp = 5,
    FaceDown = 6,
};
inline bool isLandscape(DeviceOrientation o)
{
    return o == DeviceOrientation::LandscapeLeft || o == DeviceOrientation::LandscapeRight;
}

enum class UserInterfaceIdiom { Phone = 0, Pad = 1 };

inline constexpr std::string_view kDeviceOrientationDidChangeNotification = "UIDeviceOrientationDidChangeNotification";

// The device: a large-screen tablet held in landscape. Its orientation only
// changes when a front end or a test says so; observers hear of a change
// while someone has asked for orientation notifications.
class Device {
public:
    static Device& currentDevice();

    std::string model() const { return "iPad"; }
    std::string systemName() const { return "Kestrova"; }
    // The system generation whose behaviour this platform reproduces.
    std::string systemVersion() const { return "6.1"; }
    // Always the pad, except while a test tries a phone's branches. Read
    // from any thread (the promotion client asks from its queues).
    UserInterfaceIdiom userInterfaceIdiom() const { return idiom_.load(); }
    void setUserInterfaceIdiomForTesting(UserInterfaceIdiom idiom) { idiom_.store(idiom); }

    // Other programs run beside this one: a sign-in may go to the browser
    // and come back through a URL scheme.
    bool isMultitaskingSupported() const { return true; }

    DeviceOrientation orientation() const { return orientation_; }
    // Changes the orientation and, when notifications are on, posts the change.
    void setOrientation(DeviceOrientation o);

    // Nested: notifications stay on until every begin has its end.
    void beginGeneratingDeviceOrientationNotifications() { ++generating_; }
    void endGeneratingDeviceOrientationNotifications()
    {
        if (generating_ > 0)
            --generating_;
    }
    bool isGeneratingDeviceOrientationNotifications() const { return generating_ > 0; }

private:
    DeviceOrientation orientation_ = DeviceOrientation::LandscapeRight;
    int generating_ = 0;
    std::atomic<UserInterfaceIdiom> idiom_{UserInterfaceIdiom::Pad};
};

}  // namespace ui
