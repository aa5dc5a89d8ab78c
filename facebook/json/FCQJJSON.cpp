#include "facebook/json/FCQJJSON.h"

FCQJJSON::FCQJJSON() { setMaxDepth(512); }

void FCQJJSON::setMaxDepth(uint32_t depth)
{
    FCQJJsonBase::setMaxDepth(depth);
    jsonParser_.setMaxDepth(depth);
    jsonWriter_.setMaxDepth(depth);
}

template <class T>
std::optional<T> FCQJJSON::adoptOutcome(std::optional<T> result, const FCQJJsonBase& side, fnd::Error* error)
{
    clearErrorTrace();
    if (result)
        return result;
    // Re-adding each error rebuilds the same chain of underlying errors.
    for (const fnd::Error& each : side.errorTrace())
        addErrorWithCode(static_cast<uint32_t>(each.code), each.localizedDescription());
    if (error && !errorTrace().empty())
        *error = errorTrace().back();
    return result;
}

std::optional<fnd::Value> FCQJJSON::objectWithString(std::optional<std::string_view> text)
{
    return objectWithString(text, false, nullptr);
}

std::optional<fnd::Value> FCQJJSON::objectWithString(std::optional<std::string_view> text, bool allowScalar,
                                                     fnd::Error* error)
{
    return adoptOutcome(allowScalar ? jsonParser_.fragmentWithString(text) : jsonParser_.objectWithString(text),
                        jsonParser_, error);
}

std::optional<fnd::Value> FCQJJSON::objectWithString(std::optional<std::string_view> text, fnd::Error* error)
{
    return objectWithString(text, false, error);
}

std::optional<fnd::Value> FCQJJSON::fragmentWithString(std::optional<std::string_view> text, fnd::Error* error)
{
    return objectWithString(text, true, error);
}

std::optional<std::string> FCQJJSON::stringWithObject(const fnd::Value& value)
{
    return stringWithObject(value, false, nullptr);
}

std::optional<std::string> FCQJJSON::stringWithObject(const fnd::Value& value, bool allowScalar, fnd::Error* error)
{
    return adoptOutcome(allowScalar ? jsonWriter_.stringWithFragment(value) : jsonWriter_.stringWithObject(value),
                        jsonWriter_, error);
}

std::optional<std::string> FCQJJSON::stringWithObject(const fnd::Value& value, fnd::Error* error)
{
    return stringWithObject(value, false, error);
}

std::optional<std::string> FCQJJSON::stringWithFragment(const fnd::Value& value, fnd::Error* error)
{
    return stringWithObject(value, true, error);
}
