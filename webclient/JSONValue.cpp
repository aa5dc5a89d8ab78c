#include "webclient/JSONValue.h"

#include "foundation/Log.h"
#include "webclient/QJJsonParser.h"

namespace {

std::optional<fnd::Value> logFailure(const QJJsonParser& parser, std::optional<fnd::Value> result)
{
    if (!result)
        fnd::log("-JSONValue failed. Error is: " + parser.error());
    return result;
}

}  // namespace

std::optional<fnd::Value> JSONValue(std::string_view text)
{
    QJJsonParser parser;
    auto result = parser.objectWithString(text);
    return logFailure(parser, std::move(result));
}

std::optional<fnd::Value> JSONValue(const fnd::Data& data)
{
    QJJsonParser parser;
    auto result = parser.objectWithData(&data);
    return logFailure(parser, std::move(result));
}
