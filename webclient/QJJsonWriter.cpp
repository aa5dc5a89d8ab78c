#include "webclient/QJJsonWriter.h"

#include "webclient/QJJsonStreamWriterAccumulator.h"

std::optional<fnd::Data> QJJsonWriter::dataWithObject(const fnd::Value& value)
{
    _error.clear();
    QJJsonStreamWriterAccumulator accumulator;
    QJJsonStreamWriter writer;
    writer.setSortKeys(_sortKeys);
    writer.setMaxDepth(_maxDepth);
    writer.setSortKeysComparator(_sortKeysComparator);
    writer.setHumanReadable(_humanReadable);
    writer.setDelegate(&accumulator);

    bool ok;
    if (value.isDictionary()) {
        ok = writer.writeObject(value.dictionaryValue());
    } else if (value.isArray()) {
        ok = writer.writeArray(value.arrayValue());
    } else {
        _error = "Not valid type for JSON";
        return std::nullopt;
    }
    if (!ok) {
        _error = writer.error();
        return std::nullopt;
    }
    return accumulator.takeData();
}

std::optional<std::string> QJJsonWriter::stringWithObject(const fnd::Value& value)
{
    std::optional<fnd::Data> data = dataWithObject(value);
    if (!data)
        return std::nullopt;
    return std::string(data->begin(), data->end());
}

std::optional<std::string> QJJsonWriter::stringWithObject(const fnd::Value& value, fnd::Error* error)
{
    std::optional<std::string> result = stringWithObject(value);
    if (!result && error)
        *error = fnd::Error::make(kQJJsonWriterErrorDomain, 0, _error);
    return result;
}
