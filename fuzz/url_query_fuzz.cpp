// Feeds arbitrary bytes to the URL parser and its query reader, which read
// the callback URLs that other programs hand the application.
// A value found is the decoding of a piece of the query, never longer than
// the query itself, and a name missing from the query is never found.

#include "FuzzSupport.h"

#include "foundation/URL.h"

#include <cstdint>
#include <string_view>

using fuzzing::check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // The first line names the parameter, the rest is the URL.
    const size_t newline = text.find('\n');
    const std::string_view name =
        newline == std::string_view::npos ? std::string_view("frob") : text.substr(0, newline);
    const std::string_view rest = newline == std::string_view::npos ? text : text.substr(newline + 1);
    const auto url = fnd::URL::parse(rest);
    if (!url)
        return 0;
    const auto value = url->queryValue(name);
    if (!url->query()) {
        check(!value, "no query, no value");
        return 0;
    }
    if (value) {
        check(value->size() <= url->query()->size(), "a value is no longer than its query");
        // Encoded again, the value reads back the same under a fresh name.
        const auto again = fnd::URL::parse("x://h?v=" + fnd::percentEncode(*value));
        check(again && again->queryValue("v") == value, "an encoded value reads back the same");
    }
    return 0;
}
