#include "webclient/OCServiceTicket.h"

#include "webclient/UTF8Validation.h"

std::optional<std::string> OCServiceTicket::body() const
{
    if (data_.empty() || !webclient::isValidUTF8(data_.data(), data_.size()))
        return std::nullopt;
    return std::string(data_.begin(), data_.end());
}
