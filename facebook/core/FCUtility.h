#pragma once

#include "facebook/core/FCGraphObject.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ui {
class TableView;
class View;
}  // namespace ui

// The Facebook client's small routines: URL query parsing and percent
// coding, a millisecond clock, id routines for graph objects, and its
// resource bundle.
class FCUtility {
public:
    using QueryDictionary = std::map<std::string, std::string, std::less<>>;

    // "a=1&b&c=" gives a: "1", b: "", c: ""; empty pieces are skipped, a later
    // key replaces an earlier one, keys and values are decoded.
    static QueryDictionary dictionaryByParsingURLQueryPart(std::string_view query);
    // "+" as a space, then percent escapes as UTF-8. Text whose escapes are
    // malformed or do not make UTF-8 (it comes from outside) is kept as written.
    static std::string stringByURLDecodingString(std::string_view text);
    // Percent escapes only, "+" kept: for values that are not form-encoded
    // (the web dialog's callback addresses). Malformed text as written.
    static std::string stringByPercentDecodingString(std::string_view text);
    // Every byte but letters, digits and "-._~" escaped.
    static std::string stringByURLEncodingString(std::string_view text);
    // Wall-clock milliseconds (fnd::Date::now()) as an unsigned 32-bit value,
    // which wraps: differences of two readings stay right across the wrap.
    static uint32_t currentTimeInMilliseconds();
    // A uniformly random time in [min, max].
    static double randomTimeInterval(double min, double max);
    // The first element that isGraphObjectID matches, if any.
    static std::optional<FCGraphValue> graphObjectInArray(const std::vector<FCGraphValue>& array,
                                                          const FCGraphValue& sameAs);
    // A dictionary's "id" when it is a string, else the object's description.
    static std::string stringFBIDFromObject(const FCGraphValue& object);
    // Centres the view over the table's visible rows, in the view's superview.
    static void centerView(ui::View& view, const ui::TableView& tableView);
    // The folder "FacebookClientResources.bundle" among the main bundle's
    // resource folders, looked up once.
    static std::optional<std::string> facebookSDKBundle();
    static void resetFacebookSDKBundleForTesting();
    // The client's texts are English and are their own keys: the default
    // (or the key, when the default is empty) with a bundle, the default
    // without one.
    static std::string localizedStringForKey(std::string_view key, std::string_view defaultValue);
    static std::string localizedStringForKey(std::string_view key, std::string_view defaultValue,
                                             const std::optional<std::string>& bundle);
};
