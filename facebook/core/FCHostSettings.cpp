#include "facebook/core/FCHostSettings.h"

#include "foundation/Log.h"
#include "foundation/Settings.h"
#include "foundation/StringUtils.h"

#include <algorithm>

namespace {

constexpr size_t kAppIDDigits = 12;

// A value of another form is logged with its key and the file, and the
// reserved default is used: nothing reaches a host the user did not name.
std::string configuredHost(std::string_view key, std::string_view fallback)
{
    fnd::Result<std::string> host = fnd::Settings::shared().host(key, std::string(fallback));
    if (host)
        return std::move(*host);
    fnd::log("FCHostSettings: " + host.error().localizedDescription() + "; using " + std::string(fallback));
    return std::string(fallback);
}

}  // namespace

std::optional<std::string> FCHostSettings::appID()
{
    const auto& settings = fnd::Settings::shared();
    if (!settings.has(kAppIDKey))
        return std::nullopt;
    const std::string value = fnd::trimWhitespace(settings.string(kAppIDKey));
    if (value.size() == kAppIDDigits &&
        std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return value;
    fnd::log("FCHostSettings: " + std::string(kAppIDKey) + " must be " + std::to_string(kAppIDDigits) +
             " decimal digits; ignored");
    return std::nullopt;
}

std::string FCHostSettings::graphHost() { return configuredHost(kGraphHostKey, kDefaultGraphHost); }

std::string FCHostSettings::restHost() { return configuredHost(kRESTHostKey, kDefaultRESTHost); }

std::string FCHostSettings::webHost() { return configuredHost(kWebHostKey, kDefaultWebHost); }

std::string FCHostSettings::loginHost() { return configuredHost(kLoginHostKey, kDefaultLoginHost); }

std::string FCHostSettings::pictureHost() { return configuredHost(kPictureHostKey, graphHost()); }

std::vector<std::string> FCHostSettings::cdnSuffixes()
{
    std::vector<std::string> suffixes;
    for (const std::string& entry :
         fnd::componentsSeparatedByString(fnd::Settings::shared().string(kCDNSuffixesKey), ",")) {
        std::string suffix = fnd::lowercaseString(fnd::trimWhitespace(entry));
        if (suffix.empty() || suffix == ".")
            continue;
        suffixes.push_back(suffix.front() == '.' ? suffix : "." + suffix);
    }
    return suffixes;
}

std::string FCHostSettings::httpsURL(std::string_view host, std::string_view pathAndQuery)
{
    return "https://" + std::string(host) + std::string(pathAndQuery);
}
