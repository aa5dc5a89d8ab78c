#include "facebook/transfers/FCURLConnectionBody.h"

#include "network/URLErrors.h"

#include <string>

bool FCAppendToReplyBody(fnd::Data& body, const fnd::Data& piece)
{
    if (body.size() + piece.size() > kFCMaximumReplyBodyBytes)
        return false;
    body.insert(body.end(), piece.begin(), piece.end());
    return true;
}

bool FCReplyBodyExceedsBound(int64_t expectedLength)
{
    return expectedLength > static_cast<int64_t>(kFCMaximumReplyBodyBytes);
}

fnd::Error FCReplyBodyTooLargeError(const std::optional<fnd::URL>& url)
{
    const std::string where = url ? url->absoluteString() : std::string("a reply");
    return net::urlError(
        net::kURLErrorDataLengthExceedsMaximum,
        "the body of " + where + " is larger than " + std::to_string(kFCMaximumReplyBodyBytes) + " bytes", url);
}
