#include "webclient/WCDownloadCacheHeaders.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace {

std::string_view trimmedCacheText(std::string_view text)
{
    const auto isBlank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

std::string lowerCasedCacheText(std::string_view text)
{
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

WCCacheDirective directiveFromText(std::string_view text)
{
    const size_t equals = text.find('=');
    WCCacheDirective directive{lowerCasedCacheText(trimmedCacheText(text.substr(0, equals))), std::nullopt};
    if (equals != std::string_view::npos) {
        std::string_view value = trimmedCacheText(text.substr(equals + 1));
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        directive.value = std::string(value);
    }
    return directive;
}

}  // namespace

std::vector<WCCacheDirective> WCCacheDirectivesOfHeader(const net::HTTPHeaderFields& headers, std::string_view name)
{
    std::vector<WCCacheDirective> directives;
    for (const std::string& field : headers.values(name)) {
        std::string_view rest = field;
        while (!rest.empty()) {
            const size_t comma = rest.find(',');
            if (std::string_view part = trimmedCacheText(rest.substr(0, comma)); !part.empty())
                directives.push_back(directiveFromText(part));
            rest = comma == std::string_view::npos ? std::string_view{} : rest.substr(comma + 1);
        }
    }
    return directives;
}

bool WCHeadersAllowStoring(const net::HTTPHeaderFields& headers)
{
    for (std::string_view header : {"Cache-Control", "Pragma"})
        for (const WCCacheDirective& directive : WCCacheDirectivesOfHeader(headers, header))
            if (directive.name == "no-store" || directive.name == "no-cache")
                return false;
    return true;
}

std::optional<double> WCMaxAgeOfHeaders(const net::HTTPHeaderFields& headers)
{
    for (const WCCacheDirective& directive : WCCacheDirectivesOfHeader(headers, "Cache-Control")) {
        if (directive.name != "max-age")
            continue;
        const std::string text = directive.value.value_or("");
        long long seconds = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seconds);
        return error == std::errc{} && seconds > 0 ? static_cast<double>(seconds) : 0.0;
    }
    return std::nullopt;
}

fnd::Value WCDictionaryFromHeaders(const net::HTTPHeaderFields& headers)
{
    fnd::Value dictionary = fnd::Value::dictionary();
    fnd::Value::Dictionary& entries = dictionary.mutableDictionary();
    for (const auto& field : headers.all()) {
        const auto known = std::find_if(entries.begin(), entries.end(), [&](const auto& entry) {
            return net::equalsIgnoringASCIICase(entry.first, field.first);
        });
        if (known == entries.end())
            entries.emplace(field.first, field.second);
        else
            known->second = known->second.string() + ", " + field.second;
    }
    return dictionary;
}

net::HTTPHeaderFields WCHeadersFromDictionary(const fnd::Value& dictionary)
{
    net::HTTPHeaderFields headers;
    for (const auto& [name, value] : dictionary.dictionaryValue())
        if (value.isString())
            headers.add(name, value.string());
    return headers;
}
