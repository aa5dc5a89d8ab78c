#include "PromoboardSDK/service/PMDataUtils.h"

#include "foundation/Base64.h"

#include <algorithm>

std::string PMDataUtils::base64Encoding(const fnd::Data& data) { return fnd::Base64::encode(data); }

std::optional<fnd::Data> PMDataUtils::dataWithBase64EncodedString(std::string_view text)
{
    // The service's fields carry padding anywhere (and not always), so it is
    // dropped before the strict decoder sees the symbols.
    std::string symbols(text);
    symbols.erase(std::remove(symbols.begin(), symbols.end(), '='), symbols.end());
    return fnd::Base64::decode(symbols);
}
