#pragma once

namespace net {

// The standard PAC helper functions, in JavaScript, defined before a script
// runs. dnsResolve and myIpAddress are native (they use the resolver within
// the evaluation's budget), and so is shExpMatch (a regular expression made
// from a crafted pattern could backtrack for ever).
extern const char* const kPACPrelude;

}  // namespace net
