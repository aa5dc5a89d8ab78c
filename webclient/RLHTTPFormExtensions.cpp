#include "webclient/RLHTTPFormExtensions.h"

#include "webclient/OCURLEncodingAdditions.h"

std::vector<uint8_t> dataAsWWWURLEncodedFormFromDictionary(const std::map<std::string, std::string>& fields)
{
    std::string form;
    for (const auto& [key, value] : fields) {
        if (!form.empty())
            form += '&';
        form += encodedURLString(key);
        form += '=';
        form += encodedURLString(value);
    }
    return {form.begin(), form.end()};
}
