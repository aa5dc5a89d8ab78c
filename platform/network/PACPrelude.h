#pragma once

namespace net {

// The standard PAC helper functions, in JavaScript, defined before a script
// runs. dnsResolve and myIpAddress are native (they use the resolver).
extern const char* const kPACPrelude;

}  // namespace net
