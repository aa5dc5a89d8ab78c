#pragma once

#include "foundation/Value.h"

#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fnd {

// The application's bundle: its resources (images, textures, frame pieces,
// texts) found by name across an ordered list of resource folders, its
// information values and its localised strings.
//
// The folders searched, first match winning:
//   1. $KESTROVA_RESOURCES, colon-separated, when set (read on every call);
//   2. else the folders the program set (setResourceRoots / addResourceRoot);
//   3. else the generated folder "bundle" of the build (looked for beside the
//      executable and up to two folders above it) followed by the committed
//      "resources" folder of the source tree.
//
// Safe from any thread.
class Bundle {
public:
    static Bundle& main();

    void setResourceRoots(std::vector<std::string> roots);
    void addResourceRoot(std::string root);
    // The folders searched now, in order (only existing folders for the
    // built-in defaults; given folders are kept as given).
    std::vector<std::string> resourceRoots() const;
    // The first resource folder, or "" when there is none.
    std::string resourcePath() const;
    // The running program's file.
    static std::string executablePath();

    // The path of the resource "name.type" (or exactly "name" when type is
    // empty), optionally inside a subfolder of the roots; nullopt when no
    // root has it as a regular file. A name or subfolder that leaves the
    // roots ("..", absolute paths) finds nothing.
    std::optional<std::string> pathForResource(std::string_view name, std::string_view type,
                                               std::string_view subdirectory = {}) const;
    // Every resource of that type (file names unique, first root winning),
    // sorted by name.
    std::vector<std::string> pathsForResourcesOfType(std::string_view type, std::string_view subdirectory = {}) const;

    // Image look-up with the bundle's variant names. For "button" of type
    // "png" at scale 2 the candidates are, in each root before the next:
    // button_ipad@2x.png, button@2x.png, button_ipad.png, button.png (at
    // scale 1 the single-scale pair first, then the @2x pair). The name may
    // carry its extension instead of a type; a name that already ends in
    // "@2x" or "_ipad" is looked up as it is. The found file's scale (1 or 2)
    // comes with the path.
    struct ImageResource {
        std::string path;
        double scale = 1.0;
    };
    std::optional<ImageResource> pathForImageResource(std::string_view name, std::string_view type = {},
                                                      double screenScale = 1.0) const;

    // Information values: built-in values ("CFBundleShortVersionString"
    // "1.0", "CFBundleVersion" "1", "CFBundleDisplayName" and "CFBundleName"
    // the program's name, "CFBundleIdentifier" "com.kestrova.Kestrova") overlaid by an
    // "Info.plist" property list in the first resource folder that has one.
    Value infoDictionary() const;
    Value objectForInfoDictionaryKey(std::string_view key) const;

    // The application's texts are English and are their own keys: the key,
    // or the given value when one is given (the platform's answer for a key
    // missing from its tables).
    std::string localizedStringForKey(std::string_view key, std::string_view value = {},
                                      std::string_view table = {}) const;

private:
    Bundle() = default;

    mutable std::mutex lock_;
    std::vector<std::string> programRoots_;
};

// The application's text for a key (NSLocalizedString).
std::string localizedString(std::string_view key);

}  // namespace fnd
