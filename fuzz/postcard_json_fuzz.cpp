// Feeds arbitrary bytes to the postcard client's JSON decoder, which reads
// every reply of the postcard service. Beyond "no crash, no undefined
// behaviour": what decodes encodes, and decoding that text gives the same
// tree again. Each input is read strictly, as replies are, and with the
// options its first byte picks, so the loose and commented forms are fuzzed
// too.

#include "FuzzSupport.h"

#include "postcard/json/PC_JDSerializer.h"
#include "postcard/json/PC_JSONDecoder.h"

#include <cstdint>

using fuzzing::check;

namespace {

void decodeAndRoundTrip(const uint8_t* data, size_t size, unsigned options)
{
    auto decoder = PC_JSONDecoder::decoderWithParseOptions(options);
    check(decoder.ok(), "options up to 15 make a decoder");
    fnd::Error error;
    const auto tree = decoder->objectWithUTF8String(reinterpret_cast<const char*>(data), size, &error);
    if (!tree) {
        check(error.domain == "JDErrorDomain" && !error.localizedDescription().empty(), "a failure says why");
        check(error.userInfo["JDAtIndexKey"].unsignedIntegerValue() <= size, "the error's index lies in the input");
        return;
    }
    check(tree->isArray() || tree->isDictionary(), "the top level is a container");
    for (unsigned serializeOptions : {0u, JDSerializeOptionPretty | JDSerializeOptionEscapeUnicode}) {
        const auto text = PC_JDSerializer::serializeObject(*tree, serializeOptions, JDEncodeAsString, {}, nullptr);
        check(text.has_value(), "a decoded tree encodes");
        const auto strict = PC_JSONDecoder::decoder();
        const auto again = strict->objectWithUTF8String(text->string().data(), text->string().size());
        check(again.has_value(), "encoded text decodes strictly");
        // Equal by value: a real with an integral value ("1.0") is written
        // as "%.17g" does ("1") and reads back as an integer.
        check(*again == *tree, "decode, encode, decode gives the same tree");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    decodeAndRoundTrip(data, size, JDParseOptionStrict);
    if (size > 0)
        decodeAndRoundTrip(data, size, data[0] & JDParseOptionValidFlags);
    return 0;
}
