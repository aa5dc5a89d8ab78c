#pragma once

#include <string>

namespace net {

// Names under which anyone may register their own ("co.uk", "github.io"),
// from the public suffix list of libpsl: the newest of the system's copy and
// the one built into the library. Hosts are lower-cased, in ASCII (punycode).

// Whether `domain` is such a suffix, by the list's own rules, ICANN and
// private ones alike. A name the list does not know ("test", "localhost") is
// not one: the list's "any unknown top-level label" rule is left out, as a
// single label is the cookie parser's own concern.
bool isPublicSuffix(const std::string& domain);

// The site `host` belongs to: its public suffix and one label more
// ("www.example.co.uk" gives "example.co.uk"). A host that has no such domain
// (an address, a public suffix, a single label) is its own site.
std::string siteOfHost(const std::string& host);

}  // namespace net
