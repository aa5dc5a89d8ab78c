// Feeds arbitrary bytes to the property-list reader. Beyond "no crash, no
// undefined behaviour", what reads must write, and the written document must
// read back as the same value (or the write is refused as invalid, never a
// document that reads back different).

#include "FuzzSupport.h"

#include "foundation/PropertyList.h"

#include <cstdint>

using fuzzing::check;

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
    check(fuzzing::identical(*back, *value), "write then read gives the same value");
    return 0;
}
