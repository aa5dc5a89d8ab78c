#include "webclient/QJJsonBase.h"

void QJJsonBase::notify(bool prior)
{
    if (_observer)
        _observer("errorTrace", prior);
}

void QJJsonBase::addErrorWithCode(uint32_t code, std::string description)
{
    fnd::Error error = fnd::Error::make(QJJSONErrorDomain, code, std::move(description));
    if (!_errorTrace.empty()) {
        // The user info is a value tree, so the underlying error is kept as
        // its domain, code and user info.
        const fnd::Error& last = _errorTrace.back();
        error.userInfo.set(
            kUnderlyingErrorKey,
            fnd::Value::dictionary({{"domain", last.domain}, {"code", last.code}, {"userInfo", last.userInfo}}));
    }
    notify(true);
    _errorTrace.push_back(std::move(error));
    notify(false);
}

void QJJsonBase::clearErrorTrace()
{
    notify(true);
    _errorTrace.clear();
    notify(false);
}
