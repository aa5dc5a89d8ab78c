#include "postcard/service/PCQueryBuilder.h"

#include "foundation/Log.h"
#include "foundation/StringFormat.h"
#include "postcard/json/PC_JSONDecoder.h"

#include <algorithm>

namespace {

constexpr char kUpperHexDigits[] = "0123456789ABCDEF";

bool isAlphanumeric(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// What a URL may hold as it stands: the unreserved and reserved characters.
bool isLegalInURL(unsigned char c)
{
    return isAlphanumeric(c) ||
        std::string_view("-_.!~*'();/?:@&=+$,#").find(static_cast<char>(c)) != std::string_view::npos;
}

template <class Keep>
std::string percentEncode(std::string_view text, Keep keep)
{
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        const auto b = static_cast<unsigned char>(c);
        if (keep(b)) {
            out += c;
        } else {
            out += '%';
            out += kUpperHexDigits[b >> 4];
            out += kUpperHexDigits[b & 0xF];
        }
    }
    return out;
}

// A parameter's text as the service reads it; nothing when a list or
// dictionary cannot be written as JSON (a data value inside), which would
// otherwise go out as the text "(null)".
std::optional<std::string> parameterText(const std::string& key, const fnd::Value& value)
{
    if (!value.isArray() && !value.isDictionary())
        return fnd::format("%@", value);
    auto json = PC_JSONDecoder::stringFromObject(value);
    if (!json)
        fnd::log(fnd::format("Postcard request: the parameter %s cannot be written as JSON and is left out", key));
    return json;
}

void append(fnd::Data& out, std::string_view text) { out.insert(out.end(), text.begin(), text.end()); }

}  // namespace

void PCQueryBuilder::setParam(fnd::Value value, std::string_view key)
{
    if (value.isNull())
        return;
    auto it = std::find_if(parameters_.begin(), parameters_.end(), [&](const auto& p) { return p.first == key; });
    if (it != parameters_.end())
        it->second = std::move(value);
    else
        parameters_.emplace_back(std::string(key), std::move(value));
}

void PCQueryBuilder::setParamWithKey(std::string_view key)
{
    if (resource_)
        setParam(resource_->valueForKey(key), key);
}

std::string PCQueryBuilder::queryString() const
{
    std::string query;
    for (const auto& [key, value] : parameters_) {
        const auto text = parameterText(key, value);
        if (!text)
            continue;
        if (!query.empty())
            query += '&';
        query += key + "=" + URLEscape(*text);
    }
    return query;
}

fnd::Data PCQueryBuilder::queryData() const
{
    const std::string boundary(kMultipartBoundary);
    fnd::Data body;
    append(body, "--" + boundary + "\r\n");
    bool first = true;
    for (const auto& [key, value] : parameters_) {
        std::optional<std::string> text;
        if (!value.isData() && !(text = parameterText(key, value)))
            continue;
        if (!first)
            append(body, "\r\n--" + boundary + "\r\n");
        first = false;
        if (value.isData()) {
            append(body, "Content-Disposition: form-data; name=\"" + key + "\"; filename=\"photo.jpg\"\r\n");
            append(body, "Content-Type: image/jpg\r\n\r\n");
            body.insert(body.end(), value.data().begin(), value.data().end());
        } else {
            append(body, "Content-Disposition: form-data; name=\"" + key + "\"\r\n\r\n");
            append(body, URLEscape(*text));
        }
    }
    append(body, "\r\n--" + boundary + "--\r\n");
    return body;
}

std::string PCQueryBuilder::URLEscape(std::string_view text)
{
    return percentEncode(text, [](unsigned char c) { return isAlphanumeric(c) || c == '-' || c == '_' || c == '.'; });
}

std::string PCQueryBuilder::URLEscape(std::string_view text, std::string_view chars)
{
    return percentEncode(text, [chars](unsigned char c) {
        if (chars.find(static_cast<char>(c)) != std::string_view::npos)
            return false;
        return kEscapeSet.find(static_cast<char>(c)) != std::string_view::npos || isLegalInURL(c);
    });
}
