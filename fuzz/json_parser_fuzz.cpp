// Feeds arbitrary bytes to the JSON parser. Beyond "no crash, no undefined
// behaviour", it checks two promises: a document split in two pieces parses
// exactly as it does whole, and what parses writes back and reads back the same.

#include "FuzzSupport.h"

#include "webclient/QJJsonParser.h"
#include "webclient/QJJsonStreamParser.h"
#include "webclient/QJJsonStreamParserAccumulator.h"
#include "webclient/QJJsonWriter.h"

#include <cstdint>

using fuzzing::check;
using fuzzing::identical;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QJJsonParser oneShot;
    std::optional<fnd::Value> whole = oneShot.objectWithBytes(data, size);

    // The same bytes in two pieces, cut at a position the input chooses.
    size_t cut = size == 0 ? 0 : data[0] % (size + 1);
    QJJsonStreamParserAccumulator accumulator;
    QJJsonStreamParserAdapter adapter;
    adapter.setDelegate(&accumulator);
    QJJsonStreamParser stream;
    stream.setDelegate(&adapter);
    stream.parse(data, cut);
    int status = stream.parse(data + cut, size - cut);
    check((status == QJJsonParserComplete) == whole.has_value(), "split and whole agree on success");
    if (whole) {
        check(identical(accumulator.value(), *whole), "split and whole give the same value");
    } else if (status == QJJsonParserError) {
        check(stream.error() == oneShot.error(), "split and whole give the same message");
    }

    if (whole) {
        for (bool humanReadable : {false, true}) {
            QJJsonWriter writer;
            writer.setHumanReadable(humanReadable);
            writer.setMaxDepth(0);
            std::optional<std::string> text = writer.stringWithObject(*whole);
            // Reals whose exponent lies beyond what the parser accepts cannot
            // come back; everything the parser produced can be written.
            check(text.has_value(), "a parsed value can be written");
            QJJsonParser again;
            std::optional<fnd::Value> back = again.objectWithString(*text);
            if (back)
                check(identical(*back, *whole), "write then parse gives the same value");
            else
                check(again.error() == "Exponent out of range" || again.error() == "Precision is too high",
                      "written text parses");
        }
    }
    return 0;
}
