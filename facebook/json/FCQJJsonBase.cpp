#include "facebook/json/FCQJJsonBase.h"

#include "facebook/json/FCQJJsonErrors.h"

void FCQJJsonBase::addErrorWithCode(uint32_t code, std::string description)
{
    if (errorTrace().size() < kMaximumTraceLength)
        QJJsonBase::addErrorWithCode(code, std::move(description));
}

bool FCQJJsonBase::enterContainer()
{
    if (++depth_ > effectiveMaxDepth()) {
        addErrorWithCode(FCQJJsonErrorCode::NestedTooDeep, "Nested too deep");
        return false;
    }
    return true;
}
