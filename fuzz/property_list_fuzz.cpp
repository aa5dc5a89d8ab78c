// Feeds arbitrary bytes to the property-list reader. Beyond "no crash, no
// undefined behaviour", what reads must write, and the written document must
// read back as the same value (or the write is refused as invalid, never a
// document that reads back different).

#include "foundation/PropertyList.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void check(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "invariant broken: %s\n", what);
        std::abort();
    }
}

// Equal, with a NaN equal to a NaN (the format keeps it) and dates compared
// in the whole seconds the format keeps.
bool sameValue(const fnd::Value& a, const fnd::Value& b)
{
    if (a.type() != b.type())
        return false;
    if (a.isArray()) {
        if (a.count() != b.count())
            return false;
        for (size_t i = 0; i < a.count(); ++i)
            if (!sameValue(a[i], b[i]))
                return false;
        return true;
    }
    if (a.isDictionary()) {
        const auto& x = a.dictionaryValue();
        const auto& y = b.dictionaryValue();
        if (x.size() != y.size())
            return false;
        for (auto i = x.begin(), j = y.begin(); i != x.end(); ++i, ++j)
            if (i->first != j->first || !sameValue(i->second, j->second))
                return false;
        return true;
    }
    if (a.isReal() && std::isnan(a.doubleValue()))
        return std::isnan(b.doubleValue());
    return a == b;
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
    check(sameValue(*back, *value), "write then read gives the same value");
    return 0;
}
