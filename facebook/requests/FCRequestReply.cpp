#include "facebook/requests/FCRequestReply.h"

#include "facebook/core/FCErrorDomain.h"
#include "facebook/json/FCQJJSON.h"
#include "facebook/session/FCSessionErrors.h"

#include "foundation/Log.h"
#include "foundation/StringFormat.h"
#include "foundation/Utf16.h"

namespace {

// The keys by which the service marks a result as its own error.
constexpr std::string_view kErrorKeys[] = {"error", "error_code", "error_msg", "error_reason"};

bool isSuccessStatus(int64_t status) { return status >= 200 && status < 300; }

}  // namespace

fnd::Value FCRequestReply::parseJSONOrOtherwise(std::string_view text)
{
    const std::string utf8 = fnd::sanitizedUtf8(text);
    if (std::optional<fnd::Value> parsed = FCQJJSON().objectWithString(utf8))
        return std::move(*parsed);
    return fnd::Value::dictionary({{std::string(kNonJSONResultKey), utf8}});
}

fnd::Result<fnd::Value> FCRequestReply::parseJSONResponse(std::string_view text, int statusCode, bool isBatch)
{
    fnd::Value parsed = parseJSONOrOtherwise(text);
    if (!isBatch)
        return fnd::Value::array({fnd::Value::dictionary({{"code", statusCode}, {"body", std::move(parsed)}})});
    if (!parsed.isArray())
        return error(FCErrorProtocolMismatch, statusCode, &parsed, std::nullopt, "The batch reply is not an array.");
    fnd::Value results = fnd::Value::array();
    for (const fnd::Value& element : parsed.arrayValue()) {
        fnd::Value copy = element;
        if (const fnd::Value* body = element.isDictionary() ? element.find("body") : nullptr; body && body->isString())
            copy.set("body", parseJSONOrOtherwise(body->string()));
        results.append(std::move(copy));
    }
    return results;
}

fnd::Result<fnd::Value> FCRequestReply::bodyOfEntry(const fnd::Value& entry)
{
    if (!entry.isDictionary())
        return error(FCErrorProtocolMismatch, 200, &entry, std::nullopt, "A result is not a dictionary.");
    const fnd::Value* code = entry.find("code");
    if (!code || !code->isNumber())
        return error(FCErrorProtocolMismatch, 200, &entry, std::nullopt, "A result has no status code.");
    const int status = static_cast<int>(code->integerValue());
    if (!isSuccessStatus(code->integerValue()))
        return error(FCErrorHTTPError, status, &entry, std::nullopt);
    const fnd::Value* body = entry.find("body");
    if (!body || body->isNull())
        return error(FCErrorProtocolMismatch, status, &entry, std::nullopt, "A result has no body.");
    if (body->isDictionary()) {
        for (std::string_view key : kErrorKeys) {
            if (body->contains(key))
                return error(FCErrorRequestConnectionApi, 200, &entry, std::nullopt);
        }
    }
    return *body;
}

std::optional<int64_t> FCRequestReply::serviceErrorCodeOfEntry(const fnd::Value& entry)
{
    const fnd::Value& code = entry["body"]["error"]["code"];
    if (!code.isNumber())
        return std::nullopt;
    return code.integerValue();
}

fnd::Value FCRequestReply::innerErrorValue(const fnd::Error& error)
{
    return fnd::Value::dictionary({{"domain", error.domain}, {"code", error.code}, {"userInfo", error.userInfo}});
}

fnd::Error FCRequestReply::error(int64_t code, int statusCode, const fnd::Value* parsedResponse,
                                 const std::optional<fnd::Error>& innerError, std::string_view message)
{
    fnd::Value userInfo = fnd::Value::dictionary({{std::string(FCErrorHTTPStatusCodeKey), statusCode}});
    if (parsedResponse)
        userInfo.set(FCErrorParsedJSONResponseKey, *parsedResponse);
    if (innerError)
        userInfo.set(FCErrorInnerErrorKey, innerErrorValue(*innerError));
    if (!message.empty())
        userInfo.set(fnd::Error::kLocalizedDescriptionKey, message);
    return fnd::Error{std::string(FacebookSDKDomain), code, std::move(userInfo)};
}

int FCRequestReply::statusCodeOf(const fnd::Error& error)
{
    const fnd::Value* status = error.userInfo.isDictionary() ? error.userInfo.find(FCErrorHTTPStatusCodeKey) : nullptr;
    return status && status->isNumber() ? static_cast<int>(status->integerValue()) : 0;
}
