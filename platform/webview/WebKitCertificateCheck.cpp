#include "webview/WebKitCertificateCheck.h"

#include "network/NetworkErrors.h"
#include "network/TLSSession.h"

#include <utility>
#include <vector>

namespace ui {

namespace {

// The one finding the network layer's verifier may overrule.
constexpr unsigned kTrustTheVerifierMayAdd = G_TLS_CERTIFICATE_UNKNOWN_CA;

// The findings the verifier never overrules, as a refusal names them.
const std::vector<std::pair<GTlsCertificateFlags, const char*>> kFindings = {
    {G_TLS_CERTIFICATE_NOT_ACTIVATED, "not yet valid"},
    {G_TLS_CERTIFICATE_EXPIRED, "expired"},
    {G_TLS_CERTIFICATE_BAD_IDENTITY, "not for this host"},
    {G_TLS_CERTIFICATE_REVOKED, "revoked"},
    {G_TLS_CERTIFICATE_INSECURE, "insecure"},
    {G_TLS_CERTIFICATE_GENERIC_ERROR, "unusable"},
};

int64_t codeForFindings(unsigned errors)
{
    if (errors & G_TLS_CERTIFICATE_NOT_ACTIVATED)
        return net::kTLSErrorCertificateNotYetValid;
    if (errors & G_TLS_CERTIFICATE_EXPIRED)
        return net::kTLSErrorCertificateExpired;
    return net::kTLSErrorBadCertificate;
}

}  // namespace

fnd::Result<void> checkRefusedCertificate(GTlsCertificateFlags errors, const std::string& pemChain,
                                          const std::string& host)
{
    const unsigned beyondTrust = unsigned(errors) & ~kTrustTheVerifierMayAdd;
    if (!beyondTrust)
        return net::TLSSession::verifyCertificateChain(pemChain, host);
    std::string found;
    for (const auto& [flag, name] : kFindings) {
        if (beyondTrust & unsigned(flag))
            found += (found.empty() ? "" : ", ") + std::string(name);
    }
    if (found.empty())
        found = "a finding of GLib's TLS backend unknown here (" + std::to_string(beyondTrust) + ")";
    return fnd::Error::make(net::kOSStatusErrorDomain, codeForFindings(beyondTrust),
                            "TLS with " + host + ": certificate rejected: " + found + " (found by WebKit)");
}

}  // namespace ui
