#pragma once

#include "facebook/FCRequestParameters.h"

#include <string>
#include <string_view>

// A Graph or REST request. For now only the URL building that the login
// and the requests share.
class FCRequest {
public:
    // The base URL followed by "?" (or "&" when it already has a query) and
    // the parameters as "key=value" pairs joined by "&", values
    // percent-encoded, in the parameters' order; with no pairs the URL ends
    // in the bare separator. Images and data cannot travel in a URL and are
    // left out (under GET that is logged: the upload is lost).
    static std::string serializeURL(std::string_view baseURL, const FCRequestParameters& params,
                                    std::string_view httpMethod = "GET");
    // The text a parameter stands for in a URL or a form: a string as it
    // is, a boolean as 1 or 0, another number in its shortest form, a
    // graph object as JSON. Not for uploads.
    static std::string parameterText(const FCRequestParameters::Parameter& value);
};
