// Feeds arbitrary bytes to the Facebook client's JSON parser as one value of
// any kind. Beyond "no crash, no undefined behaviour": a failure always says
// why, and what parses writes (compact and indented) and reads back the same,
// types included.

#include "FuzzSupport.h"

#include "facebook/json/FCQJJsonParser.h"
#include "facebook/json/FCQJJsonWriter.h"

#include <cstdint>
#include <string_view>

using fuzzing::check;
using fuzzing::identical;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FCQJJsonParser parser;
    // The first byte picks a limit, 0 ("none") included, so the bound is fuzzed too.
    if (size > 0)
        parser.setMaxDepth(data[0] % 4 == 0 ? 0 : 512);
    std::optional<fnd::Value> value =
        parser.fragmentWithString(std::string_view(reinterpret_cast<const char*>(data), size));
    check(value.has_value() == parser.errorTrace().empty(), "a failure leaves a reason, a success none");
    if (!value)
        return 0;

    for (bool humanReadable : {false, true}) {
        FCQJJsonWriter writer;
        writer.setHumanReadable(humanReadable);
        writer.setMaxDepth(parser.maxDepth());
        std::optional<std::string> text = writer.stringWithFragment(*value);
        check(text.has_value(), "a parsed value can be written");
        FCQJJsonParser again;
        again.setMaxDepth(parser.maxDepth());
        std::optional<fnd::Value> back = again.fragmentWithString(*text);
        check(back.has_value(), "written text parses");
        check(identical(*back, *value), "write then parse gives the same value");
    }
    return 0;
}
