#include "PromoboardSDK/json/PMJSONDeserializer.h"

fnd::Result<void> PMJSONDeserializer::takeData(fnd::Data data)
{
    if (data.empty())
        return fnd::Error{std::string(kPMJSONDeserializerErrorDomain), kPMJSONDeserializerErrorCodeNothingToScan,
                          fnd::Value::dictionary()};
    return scanner_.setData(std::move(data));
}

fnd::Result<std::optional<fnd::Value>> PMJSONDeserializer::deserialize(fnd::Data data)
{
    FND_TRY(takeData(std::move(data)));
    return scanner_.scanJSONObject();
}

fnd::Result<fnd::Value> PMJSONDeserializer::deserializeAsDictionary(fnd::Data data)
{
    FND_TRY(takeData(std::move(data)));
    return scanner_.scanJSONDictionary();
}

fnd::Result<fnd::Value> PMJSONDeserializer::deserializeAsArray(fnd::Data data)
{
    FND_TRY(takeData(std::move(data)));
    return scanner_.scanJSONArray();
}
