#pragma once

#include "foundation/Value.h"
#include "network/HTTPMessage.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// How the download cache reads and keeps response headers.

// One directive of a "Cache-Control" or "Pragma" header: its name in lower
// case and the value after "=", quotes removed, when it has one.
struct WCCacheDirective {
    std::string name;
    std::optional<std::string> value;
};

// Every directive of every field of that name, in order. Servers list several
// in one field ("public, max-age=60") or repeat the field; both count.
std::vector<WCCacheDirective> WCCacheDirectivesOfHeader(const net::HTTPHeaderFields& headers, std::string_view name);

// Whether the server lets the response be kept: no "no-store" and no
// "no-cache" directive in "Cache-Control" or "Pragma".
bool WCHeadersAllowStoring(const net::HTTPHeaderFields& headers);

// The seconds of the "max-age" directive wherever it stands in
// "Cache-Control"; 0 when its number cannot be read, nothing without one.
std::optional<double> WCMaxAgeOfHeaders(const net::HTTPHeaderFields& headers);

// The header dictionary as it is stored: one entry per name, repeated fields
// joined with ", " the way the platform presents a response's headers.
fnd::Value WCDictionaryFromHeaders(const net::HTTPHeaderFields& headers);
// Back from a stored dictionary; entries that are not text are skipped.
net::HTTPHeaderFields WCHeadersFromDictionary(const fnd::Value& dictionary);
