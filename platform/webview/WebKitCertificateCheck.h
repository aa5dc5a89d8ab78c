#pragma once

#include "foundation/Error.h"

#include <gio/gio.h>
#include <string>

namespace ui {

// Whether a certificate WebKit refused may be allowed for `host`. `errors`
// is what WebKit's TLS backend (GLib's, on GnuTLS) found wrong with it,
// `pemChain` the chain the server sent, leaf first. WebKit trusts only the
// system's roots, so a chain of the CA of `network_ca_file` reaches it as
// of an unknown issuer: the network layer's verifier may add that trust,
// checking exactly what the client's handshake checks. It never lifts any
// other finding (not yet valid, expired, not for the host, revoked,
// insecure, a generic error): those refuse the certificate whatever the
// verifier says. A refusal's description reads as the verifier's, "TLS with
// <host>: certificate rejected: <why>", with its OSStatus code.
fnd::Result<void> checkRefusedCertificate(GTlsCertificateFlags errors, const std::string& pemChain,
                                          const std::string& host);

}  // namespace ui
