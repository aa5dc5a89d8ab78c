#include "facebook/core/FCUtility.h"

#include "uikit/TableView.h"
#include "uikit/View.h"

#include "foundation/Bundle.h"
#include "foundation/Date.h"
#include "foundation/FileManager.h"
#include "foundation/URL.h"
#include "foundation/UUID.h"
#include "foundation/Utf16.h"

#include <algorithm>
#include <cmath>
#include <mutex>

namespace {

constexpr std::string_view kFacebookResourcesFolder = "FacebookClientResources.bundle";

struct FacebookBundleLookup {
    std::mutex lock;
    bool done = false;
    std::optional<std::string> path;
};

FacebookBundleLookup& facebookBundleLookup()
{
    static FacebookBundleLookup lookup;
    return lookup;
}

// The escapes decoded, when they are well formed and make UTF-8.
std::optional<std::string> percentDecodedUTF8(std::string_view text)
{
    std::optional<std::string> decoded = fnd::percentDecode(text);
    if (!decoded || !fnd::isValidUtf8(*decoded))
        return std::nullopt;
    return decoded;
}

}  // namespace

FCUtility::QueryDictionary FCUtility::dictionaryByParsingURLQueryPart(std::string_view query)
{
    QueryDictionary pairs;
    size_t start = 0;
    while (start <= query.size()) {
        size_t end = std::min(query.find('&', start), query.size());
        std::string_view piece = query.substr(start, end - start);
        start = end + 1;
        if (piece.empty())
            continue;
        const size_t equals = piece.find('=');
        std::string_view key = piece.substr(0, equals);
        std::string_view value = equals == std::string_view::npos ? std::string_view() : piece.substr(equals + 1);
        pairs.insert_or_assign(stringByURLDecodingString(key), stringByURLDecodingString(value));
    }
    return pairs;
}

std::string FCUtility::stringByURLDecodingString(std::string_view text)
{
    std::string spaced(text);
    std::replace(spaced.begin(), spaced.end(), '+', ' ');
    return percentDecodedUTF8(spaced).value_or(std::string(text));
}

std::string FCUtility::stringByPercentDecodingString(std::string_view text)
{
    return percentDecodedUTF8(text).value_or(std::string(text));
}

std::string FCUtility::stringByURLEncodingString(std::string_view text) { return fnd::percentEncode(text); }

uint32_t FCUtility::currentTimeInMilliseconds()
{
    const double seconds = fnd::Date::now().timeIntervalSince1970();
    const double whole = std::floor(seconds);
    const auto milliseconds =
        static_cast<uint64_t>(whole) * 1000 + static_cast<uint64_t>(std::floor((seconds - whole) * 1e6)) / 1000;
    return static_cast<uint32_t>(milliseconds);
}

double FCUtility::randomTimeInterval(double min, double max)
{
    uint32_t random = 0;
    fnd::fillRandomBytes(reinterpret_cast<uint8_t*>(&random), sizeof random);
    return min + (max - min) * random / 4294967295.0;
}

std::optional<FCGraphValue> FCUtility::graphObjectInArray(const std::vector<FCGraphValue>& array,
                                                          const FCGraphValue& sameAs)
{
    auto found = std::find_if(array.begin(), array.end(), [&](const FCGraphValue& element) {
        return FCGraphObject::isGraphObjectID(element, sameAs);
    });
    return found == array.end() ? std::nullopt : std::optional(*found);
}

std::string FCUtility::stringFBIDFromObject(const FCGraphValue& object)
{
    const fnd::Value value = object.value();
    if (value.isDictionary() && value["id"].isString())
        return value["id"].string();
    return value.description();
}

void FCUtility::centerView(ui::View& view, const ui::TableView& tableView)
{
    if (!view.superview()) {
        view.setCenter({0, 0});
        return;
    }
    const ui::Rect bounds = tableView.bounds();
    const ui::Float rowHeight = tableView.rowHeight();
    // Half a row, then the middle of the rows that fit, counted in whole rows.
    const auto visibleRows = rowHeight > 0 ? static_cast<int64_t>(bounds.size.height / rowHeight) : 0;
    const ui::Point inTable{bounds.origin.x + bounds.size.width / 2,
                            rowHeight * 0.5f + rowHeight * static_cast<ui::Float>(visibleRows / 2)};
    view.setCenter(tableView.convertPointToView(inTable, view.superview()));
}

std::optional<std::string> FCUtility::facebookSDKBundle()
{
    FacebookBundleLookup& lookup = facebookBundleLookup();
    std::lock_guard guard(lookup.lock);
    if (!lookup.done) {
        lookup.done = true;
        for (const std::string& root : fnd::Bundle::main().resourceRoots()) {
            std::string candidate = root + "/" + std::string(kFacebookResourcesFolder);
            if (fnd::FileManager::isDirectory(candidate)) {
                lookup.path = std::move(candidate);
                break;
            }
        }
    }
    return lookup.path;
}

void FCUtility::resetFacebookSDKBundleForTesting()
{
    FacebookBundleLookup& lookup = facebookBundleLookup();
    std::lock_guard guard(lookup.lock);
    lookup.done = false;
    lookup.path.reset();
}

std::string FCUtility::localizedStringForKey(std::string_view key, std::string_view defaultValue)
{
    return localizedStringForKey(key, defaultValue, facebookSDKBundle());
}

std::string FCUtility::localizedStringForKey(std::string_view key, std::string_view defaultValue,
                                             const std::optional<std::string>& bundle)
{
    if (!bundle)
        return std::string(defaultValue);
    return std::string(defaultValue.empty() ? key : defaultValue);
}
