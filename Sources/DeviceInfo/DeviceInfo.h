#pragma once

#include <string>

// Which device the editor runs on, as the small platform code the size tables
// are indexed by, and which system version, as a comparable number. Class
// functions only: there is nothing to keep per instance.
class DeviceInfo {
public:
    DeviceInfo() = delete;

    // 0 "i386", 1-4 the iPod generations, 5-7 the early iPhones, 8 the first
    // iPad, 9 any "iPad2", 10 any "iPad3", 11 "iPhone3,1", 12 everything else
    // (a PC's "x86_64" included).
    static int platform();
    // major * 10000 + minor * 100 + patch of the system version; parts after
    // the third are ignored and a part that is not a number counts as 0.
    static unsigned currentVersionIndex();
    // Whether the main screen has more than one pixel per point.
    static bool hasRetinaDisplay();
    static std::string iosVersion();
};

// Whether the machine string is exactly "iPhone3,1".
bool IsRunningOnIPhone4();
