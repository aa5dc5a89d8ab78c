#include "webclient/JSONRepresentation.h"

#include "foundation/Log.h"
#include "webclient/QJJsonWriter.h"

std::optional<std::string> JSONRepresentation(const fnd::Value& value)
{
    QJJsonWriter writer;
    std::optional<std::string> result = writer.stringWithObject(value);
    if (!result)
        fnd::log("-JSONRepresentation failed. Error is: " + writer.error());
    return result;
}
