#pragma once

#include <string>

typedef struct ssl_ctx_st SSL_CTX;
typedef struct X509_VERIFY_PARAM_st X509_VERIFY_PARAM;

namespace net {

// What every TLS client context of the program has, whoever makes it: the
// network layer's TLSSession, and the mail's libcurl (through its context
// callback). Written once here, so that no client of the program has a
// floor of its own.

// Sets the floor over what the machine's OpenSSL configuration set as the
// context was made (it may lower the library's defaults as far as they go):
// TLS 1.2 or 1.3; security level 2 (112 bits of strength: no RSA or
// Diffie-Hellman key under 2048 bits, no SHA-1 or MD5 signature); TLS 1.2's
// "HIGH" suites with forward secrecy that encrypt and authenticate; TLS
// 1.3's three standard suites; a certificate fit for a TLS server; and the
// option bits below. False when OpenSSL took a part of it not: the context
// is then unfit for use.
[[nodiscard]] bool applyTLSFloor(SSL_CTX* context);

// Makes a check accept only a certificate that names `host` (or carries
// its IP address) in its subjectAltName, a wildcard standing for one whole
// leftmost label. The subject's common name is never read, as RFC 9525 and
// browsers hold: a certificate without the extension names no host.
void requireHostInSubjectAltName(X509_VERIFY_PARAM* param, const std::string& host);

// The PEM file of certificate authorities trusted besides the system's:
// setting `network_ca_file`, "" when it names none.
std::string configuredCAFile();

// Adds the authorities of `caFile` to those `context` trusts; nothing for
// "" or a file OpenSSL cannot read.
void trustCAFile(SSL_CTX* context, const std::string& caFile);

}  // namespace net
