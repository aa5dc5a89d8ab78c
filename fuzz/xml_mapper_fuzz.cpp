// Feeds arbitrary bytes to the Flickr reply mapper, which reads whatever a
// server (or anyone between it and us) sends. Beyond "no crash, no undefined
// behaviour": mapping is deterministic, and what maps is a tree of
// dictionaries, arrays and strings only.

#include "FuzzSupport.h"

#include "webclient/FRXMLMapper.h"

#include <cstdint>
#include <vector>

using fuzzing::check;
using fuzzing::identical;

namespace {

bool onlyDictionariesArraysAndStrings(const fnd::Value& value)
{
    if (value.isString())
        return true;
    if (value.isArray()) {
        for (const fnd::Value& item : value.arrayValue()) {
            if (!item.isDictionary() || !onlyDictionariesArraysAndStrings(item))
                return false;
        }
        return true;
    }
    if (!value.isDictionary())
        return false;
    for (const auto& [key, item] : value.dictionaryValue()) {
        if (!onlyDictionariesArraysAndStrings(item))
            return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool quiet = [] {
        fuzzing::silenceLog();
        return true;
    }();
    (void)quiet;
    const std::vector<uint8_t> bytes(data, data + size);
    const auto first = FRXMLMapper::dictionaryMappedFromXMLData(bytes);
    const auto second = FRXMLMapper::dictionaryMappedFromXMLData(bytes);
    check(first.has_value() == second.has_value(), "mapping twice agrees on success");
    if (first) {
        check(identical(*first, *second), "mapping twice gives the same tree");
        check(first->isDictionary() && onlyDictionariesArraysAndStrings(*first),
              "a mapped reply holds dictionaries, arrays and strings only");
    }
    return 0;
}
