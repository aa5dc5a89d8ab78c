// Feeds arbitrary bytes to the property-list reader. Beyond "no crash, no
// undefined behaviour", what reads must write, and the written document must
// read back as the same value (or the write is refused as invalid, never a
// document that reads back different). The format keeps whole seconds: a
// date read with a fraction ("...T00:00:00.5Z", as other writers store) comes
// back as the second it falls in, so dates compare to the second.

#include "FuzzSupport.h"

#include "foundation/PropertyList.h"

#include <cmath>
#include <cstdint>

using fuzzing::check;

namespace {

// The value as the format writes it: every date cut to the whole second
// before it (the writer floors, so 00:00:00.5 is 00:00:00 and -0.5 s is
// 23:59:59 of the day before).
fnd::Value toWholeSeconds(const fnd::Value& value)
{
    if (value.isDate())
        return fnd::Date::fromTimeIntervalSince1970(std::floor(value.date().timeIntervalSince1970()));
    if (value.isArray()) {
        fnd::Value::Array items;
        for (const fnd::Value& item : value.arrayValue())
            items.push_back(toWholeSeconds(item));
        return items;
    }
    if (value.isDictionary()) {
        fnd::Value::Dictionary entries;
        for (const auto& [key, item] : value.dictionaryValue())
            entries.emplace(key, toWholeSeconds(item));
        return entries;
    }
    return value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    auto value = fnd::PropertyList::propertyListWithData(std::span(data, size));
    if (!value)
        return 0;
    auto written = fnd::PropertyList::dataWithPropertyList(*value);
    if (!written) {
        check(written.error().code == fnd::PropertyList::WriteInvalidError, "a refused write says why");
        return 0;
    }
    auto back = fnd::PropertyList::propertyListWithData(*written);
    check(back.ok(), "a written document reads");
    check(fuzzing::identical(*back, toWholeSeconds(*value)), "write then read gives the same value, to the second");
    return 0;
}
