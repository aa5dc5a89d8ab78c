#include "webclient/QJJsonParser.h"

#include "webclient/QJJsonStreamParser.h"
#include "webclient/QJJsonStreamParserAccumulator.h"

std::optional<fnd::Value> QJJsonParser::objectWithData(const fnd::Data* data)
{
    if (!data) {
        _error = "Input was 'nil'";
        return std::nullopt;
    }
    return objectWithBytes(data->data(), data->size());
}

std::optional<fnd::Value> QJJsonParser::objectWithBytes(const uint8_t* bytes, size_t length)
{
    QJJsonStreamParserAccumulator accumulator;
    QJJsonStreamParserAdapter adapter;
    adapter.setDelegate(&accumulator);
    QJJsonStreamParser parser;
    parser.setMaxDepth(_maxDepth);
    parser.setDelegate(&adapter);

    switch (parser.parse(bytes, length)) {
    case QJJsonParserComplete: return accumulator.takeValue();
    case QJJsonParserWaitingForData: _error = "Unexpected end of input"; return std::nullopt;
    default: _error = parser.error(); return std::nullopt;
    }
}

std::optional<fnd::Value> QJJsonParser::objectWithString(std::string_view text)
{
    return objectWithBytes(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

std::optional<fnd::Value> QJJsonParser::objectWithString(std::string_view text, fnd::Error* error)
{
    std::optional<fnd::Value> result = objectWithString(text);
    if (!result && error)
        *error = fnd::Error::make(kQJJsonParserErrorDomain, 0, _error);
    return result;
}
