#pragma once

#include "foundation/Error.h"
#include "foundation/Value.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

// Reading the service's replies to a request connection. Replies are outside
// input: any bytes give results or an error, never a crash.
class FCRequestReply {
public:
    // The key a reply that is not JSON is wrapped under.
    static constexpr std::string_view kNonJSONResultKey = "FACEBOOK_NON_JSON_RESULT";

    // The JSON object or array of the text, else {"FACEBOOK_NON_JSON_RESULT":
    // the text}; bytes that are not UTF-8 read as U+FFFD.
    static fnd::Value parseJSONOrOtherwise(std::string_view text);
    // The results, one per request: for a single request the array of one
    // {"code": status, "body": reply}; for a batch the reply's elements, each
    // dictionary's "body" (a JSON text) parsed. A batch reply that is not an
    // array is error 4.
    static fnd::Result<fnd::Value> parseJSONResponse(std::string_view text, int statusCode, bool isBatch);
    // Step for one request's result entry: a graph value over its "body", or
    // the error the entry stands for (3, 4 or 5; see FCErrorDomain.h).
    static fnd::Result<fnd::Value> bodyOfEntry(const fnd::Value& entry);

    // The service's own error code in a result entry ("body", "error",
    // "code"), when it is a number.
    static std::optional<int64_t> serviceErrorCodeOfEntry(const fnd::Value& entry);

    // An error of FacebookSDKDomain with the status, the parsed reply (when
    // given) and the error underneath (when given).
    static fnd::Error error(int64_t code, int statusCode, const fnd::Value* parsedResponse,
                            const std::optional<fnd::Error>& innerError, std::string_view message = {});
    // {"domain", "code", "userInfo"}: how an error is kept inside another's information.
    static fnd::Value innerErrorValue(const fnd::Error& error);
    // The status an error carries, else 0.
    static int statusCodeOf(const fnd::Error& error);
};
