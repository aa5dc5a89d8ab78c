#include "facebook/dialogs/FCDialogCallback.h"

#include "facebook/core/FCUtility.h"

#include <charconv>

namespace FCDialogCallback {

Kind classify(std::string_view address)
{
    constexpr std::string_view kScheme = "fbconnect:";
    if (address.size() < kScheme.size())
        return Kind::NotCallback;
    for (size_t i = 0; i < kScheme.size(); ++i) {
        const char c = address[i];
        const char lower = (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
        if (lower != kScheme[i])
            return Kind::NotCallback;
    }
    return address.substr(kScheme.size()).starts_with("//cancel") ? Kind::Cancel : Kind::Success;
}

std::optional<std::string> valueForKey(std::string_view address, std::string_view needle)
{
    if (needle.empty())
        return std::nullopt;
    const size_t at = address.find(needle);
    if (at == std::string_view::npos)
        return std::nullopt;
    if (at > 0) {
        const char before = address[at - 1];
        if (before != '#' && before != '&' && before != '?')
            return std::nullopt;
    }
    std::string_view value = address.substr(at + needle.size());
    value = value.substr(0, value.find('&'));
    return FCUtility::stringByPercentDecodingString(value);
}

fnd::Date expirationDate(std::string_view address, fnd::Date now)
{
    return expirationDateFromSeconds(valueForKey(address, "expires_in="), now);
}

fnd::Date expirationDateFromSeconds(const std::optional<std::string>& text, fnd::Date now)
{
    long long seconds = 0;
    if (text) {
        const char* end = text->data() + text->size();
        const auto [stop, error] = std::from_chars(text->data(), end, seconds);
        if (error != std::errc() || stop != end || seconds < 0)
            seconds = 0;
    }
    return seconds == 0 ? fnd::Date::distantFuture() : now.addingTimeInterval(double(seconds));
}

}  // namespace FCDialogCallback
