#pragma once

// A machine's OpenSSL configuration that lowers the library's defaults as far
// as they go (tests/fixtures/network/openssl-lowered.cnf). OpenSSL reads its
// configuration once per process, so a TLS client's tests run again in a
// child started under it, to show that the client's floor is its own.

#include "support/ChildProcess.h"
#include "support/TestHome.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <openssl/ssl.h>
#include <optional>
#include <string>
#include <vector>

namespace testing_support {

inline std::string loweredOpenSSLConfiguration() { return fixturePath("network/openssl-lowered.cnf"); }

// Whether this process is such a child.
inline bool underLoweredOpenSSL()
{
    const char* configuration = std::getenv("OPENSSL_CONF");
    return configuration && configuration == loweredOpenSSLConfiguration();
}

// Runs the tests of this program that `filter` names in a child under the
// configuration: all must pass, none skip, and each of `mustPass` must run.
inline void expectPassUnderLoweredOpenSSL(const std::string& filter, const std::vector<std::string>& mustPass)
{
    const std::string log = makeTempFolder("lowered") + "/child.log";
    ChildProcess child({"/proc/self/exe", "--gtest_filter=" + filter},
                       {"OPENSSL_CONF=" + loweredOpenSSLConfiguration()}, log);
    ASSERT_TRUE(child.started());
    const auto status = child.waitExit(300);
    const std::string output = readFileText(log);
    ASSERT_EQ(status, std::optional<int>(0)) << output;
    for (const std::string& name : mustPass)
        EXPECT_NE(output.find("[       OK ] " + name), std::string::npos) << name << " did not pass:\n" << output;
    EXPECT_EQ(output.find("[  SKIPPED ]"), std::string::npos) << output;
}

struct SSLContextFree {
    void operator()(SSL_CTX* context) const { SSL_CTX_free(context); }
};
using SSLContext = std::unique_ptr<SSL_CTX, SSLContextFree>;

// Whether the context offers the cipher suite of that (OpenSSL's) name.
inline bool offersCipherSuite(SSL_CTX* context, const std::string& name)
{
    STACK_OF(SSL_CIPHER)* ciphers = SSL_CTX_get_ciphers(context);
    for (int i = 0; i < sk_SSL_CIPHER_num(ciphers); ++i)
        if (SSL_CIPHER_get_name(sk_SSL_CIPHER_value(ciphers, i)) == name)
            return true;
    return false;
}
// A suite that encrypts nothing, and one whose key exchange is the server's
// RSA key (no forward secrecy).
inline constexpr const char* kNullCipherSuite = "ECDHE-ECDSA-NULL-SHA";
inline constexpr const char* kRSAKeyExchangeSuite = "AES256-GCM-SHA384";

// The option bits the configuration sets (each a weakness), and those it
// clears that a floor sets.
constexpr uint64_t kLoweredOptions = SSL_OP_LEGACY_SERVER_CONNECT | SSL_OP_ALLOW_UNSAFE_LEGACY_RENEGOTIATION |
    SSL_OP_NO_EXTENDED_MASTER_SECRET | SSL_OP_NO_ENCRYPT_THEN_MAC | SSL_OP_ALLOW_NO_DHE_KEX;
constexpr uint64_t kFloorOptions = SSL_OP_NO_COMPRESSION | SSL_OP_NO_RENEGOTIATION;

// In such a child: a context made as any program makes one, with no floor
// of its own, takes every lowered default, so the tests there meet them.
inline void expectLoweredDefaultsInForce()
{
    ASSERT_TRUE(underLoweredOpenSSL()) << "runs in a child of expectPassUnderLoweredOpenSSL";
    SSLContext bare(SSL_CTX_new(TLS_client_method()));
    ASSERT_TRUE(bare);
    EXPECT_EQ(SSL_CTX_get_security_level(bare.get()), 0);
    EXPECT_EQ(SSL_CTX_get_min_proto_version(bare.get()), TLS1_VERSION);
    EXPECT_TRUE(offersCipherSuite(bare.get(), kNullCipherSuite));
    EXPECT_TRUE(offersCipherSuite(bare.get(), kRSAKeyExchangeSuite));
    EXPECT_EQ(SSL_CTX_get_options(bare.get()) & kLoweredOptions, kLoweredOptions);
    EXPECT_EQ(SSL_CTX_get_options(bare.get()) & kFloorOptions, 0u);
}

}  // namespace testing_support
