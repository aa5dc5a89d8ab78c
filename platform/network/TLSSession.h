#pragma once

#include "network/Connection.h"

#include <memory>
#include <string>

typedef struct ssl_st SSL;

namespace net {

// TLS over one connected socket with OpenSSL: the system's roots plus the CA
// file named by the setting `network_ca_file`, SNI, and the peer's name (or
// IP address) checked against its certificate's subjectAltName. The floor is
// set in code, whatever the machine's OpenSSL configuration says
// (applyTLSFloor in TLSClientContext.h): TLS 1.2, security level 2 (no key
// under 2048 bits of RSA or Diffie-Hellman, no SHA-1 or MD5 signature),
// cipher suites with forward secrecy that encrypt and authenticate, and a
// certificate fit for a TLS server. This is the one certificate verifier;
// the web view asks it too. Writes go through a BIO that sends with
// MSG_NOSIGNAL, so a peer that hangs up cannot raise SIGPIPE.
class TLSSession {
public:
    // `host` is the name the certificate must carry (and the SNI name unless
    // it is an IP address); `validate` false accepts any certificate.
    static fnd::Result<std::unique_ptr<TLSSession>> create(int fd, const std::string& host, bool validate);
    ~TLSSession();
    TLSSession(const TLSSession&) = delete;
    TLSSession& operator=(const TLSSession&) = delete;

    // The same verification of a certificate chain another TLS stack
    // received (PEM, leaf first, then the intermediates it sent), checking
    // exactly what the handshake checks: trusted by the system roots or
    // `network_ca_file`, fit for a TLS server, within the security level,
    // and naming `host`. A failure is the OSStatus a handshake would report.
    static fnd::Result<void> verifyCertificateChain(const std::string& pemChain, const std::string& host);

    IOResult handshake();
    IOResult read(uint8_t* buffer, size_t size);
    IOResult write(const uint8_t* data, size_t size);
    bool hasBufferedInput() const;

private:
    TLSSession(SSL* ssl, std::string host) : ssl_(ssl), host_(std::move(host)) {}
    IOResult outcome(int result, bool handshaking, const char* what);

    SSL* ssl_;
    std::string host_;
};

}  // namespace net
