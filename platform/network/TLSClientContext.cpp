#include "network/TLSClientContext.h"

#include "foundation/Settings.h"
#include "network/IPAddress.h"

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

namespace net {

namespace {

// A PEM file of certificate authorities trusted besides the system's.
constexpr std::string_view kCAFileSetting = "network_ca_file";

// A machine's OpenSSL configuration applies as SSL_CTX_new makes a context,
// and may lower the library's defaults: "CipherString = ALL:eNULL:@SECLEVEL=0"
// lets through suites that encrypt nothing, SHA-1 and MD5 signatures and
// 1024-bit keys. Security level 2 asks 112 bits of strength of everything
// the peer shows: RSA and Diffie-Hellman keys of 2048 bits or more,
// elliptic curves of 224, no SHA-1 or MD5 in its certificates' signatures
// or the handshake's.
constexpr int kSecurityLevel = 2;

// TLS 1.2's suites with keys of 128 bits or more ("HIGH", which has no
// export suite), less those that encrypt nothing or authenticate no one,
// and less those whose key exchange is the server's RSA key (kRSA): one
// theft of that key would open every recorded session. TLS 1.3's are its
// standard three, whatever the configuration names.
constexpr const char* kCipherList = "HIGH:!aNULL:!eNULL:!kRSA";
constexpr const char* kTLS13CipherSuites = "TLS_AES_256_GCM_SHA384:TLS_CHACHA20_POLY1305_SHA256:TLS_AES_128_GCM_SHA256";

// Option bits a configuration's "Options" may set, each a weakness: a
// server that never offers secure renegotiation (RFC 5746), unsafe legacy
// renegotiation, no extended master secret (RFC 7627, the triple handshake),
// no encrypt-then-MAC (RFC 7366, for the CBC suites), and a TLS 1.3
// resumption without a fresh key exchange.
constexpr uint64_t kClearedOptions = SSL_OP_LEGACY_SERVER_CONNECT | SSL_OP_ALLOW_UNSAFE_LEGACY_RENEGOTIATION |
    SSL_OP_NO_EXTENDED_MASTER_SECRET | SSL_OP_NO_ENCRYPT_THEN_MAC | SSL_OP_ALLOW_NO_DHE_KEX;
// And those it may clear: no compression (CRIME), and no renegotiation,
// which a client never needs.
constexpr uint64_t kSetOptions = SSL_OP_NO_COMPRESSION | SSL_OP_NO_RENEGOTIATION;

}  // namespace

bool applyTLSFloor(SSL_CTX* context)
{
    if (SSL_CTX_set_min_proto_version(context, TLS1_2_VERSION) != 1 ||
        SSL_CTX_set_cipher_list(context, kCipherList) != 1 ||
        SSL_CTX_set_ciphersuites(context, kTLS13CipherSuites) != 1 ||
        X509_VERIFY_PARAM_set_purpose(SSL_CTX_get0_param(context), X509_PURPOSE_SSL_SERVER) != 1) {
        ERR_clear_error();
        return false;
    }
    SSL_CTX_set_security_level(context, kSecurityLevel);
    SSL_CTX_clear_options(context, kClearedOptions);
    SSL_CTX_set_options(context, kSetOptions);
    return true;
}

void requireHostInSubjectAltName(X509_VERIFY_PARAM* param, const std::string& host)
{
    X509_VERIFY_PARAM_set_hostflags(param, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS | X509_CHECK_FLAG_NEVER_CHECK_SUBJECT);
    if (IPAddress::parse(host)) {
        X509_VERIFY_PARAM_set1_ip_asc(param, host.c_str());
    } else {
        X509_VERIFY_PARAM_set1_host(param, host.c_str(), 0);
    }
}

std::string configuredCAFile() { return fnd::Settings::shared().path(kCAFileSetting); }

void trustCAFile(SSL_CTX* context, const std::string& caFile)
{
    if (!caFile.empty() && SSL_CTX_load_verify_locations(context, caFile.c_str(), nullptr) != 1)
        ERR_clear_error();
}

}  // namespace net
