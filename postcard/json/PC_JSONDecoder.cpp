#include "postcard/json/PC_JSONDecoder.h"

#include "postcard/json/JDErrors.h"
#include "postcard/json/JDParser.h"
#include "postcard/json/PC_JDSerializer.h"

namespace {

std::optional<fnd::Value> refuse(const char* message, fnd::Error* error)
{
    if (error)
        *error = makeJDError(message);
    return std::nullopt;
}

}  // namespace

fnd::Result<PC_JSONDecoder> PC_JSONDecoder::decoder() { return decoderWithParseOptions(JDParseOptionStrict); }

fnd::Result<PC_JSONDecoder> PC_JSONDecoder::decoderWithParseOptions(unsigned parseOptions)
{
    if (parseOptions > JDParseOptionValidFlags)
        return makeJDError("Invalid parse options.");
    return PC_JSONDecoder(parseOptions);
}

std::optional<fnd::Value> PC_JSONDecoder::objectWithUTF8String(const char* bytes, size_t length,
                                                               fnd::Error* error) const
{
    if (!bytes)
        return refuse("The string argument is NULL.", error);
    return JDParser(parseOptions_, std::string_view(bytes, length)).parse(error);
}

std::optional<fnd::Value> PC_JSONDecoder::mutableObjectWithUTF8String(const char* bytes, size_t length,
                                                                      fnd::Error* error) const
{
    return objectWithUTF8String(bytes, length, error);
}

std::optional<fnd::Value> PC_JSONDecoder::objectWithData(const fnd::Data* data, fnd::Error* error) const
{
    if (!data)
        return refuse("The jsonData argument is NULL.", error);
    // Not through objectWithUTF8String: an empty data object may have no bytes pointer.
    const std::string_view text(reinterpret_cast<const char*>(data->data()), data->size());
    return JDParser(parseOptions_, text).parse(error);
}

std::optional<fnd::Value> PC_JSONDecoder::mutableObjectWithData(const fnd::Data* data, fnd::Error* error) const
{
    return objectWithData(data, error);
}

std::optional<std::string> PC_JSONDecoder::stringFromObject(const fnd::Value& object)
{
    auto text =
        PC_JDSerializer::serializeObject(object, 0, JDEncodeAsString | JDEncodeOptionCollectionObj, {}, nullptr);
    if (!text)
        return std::nullopt;
    return text->string();
}
