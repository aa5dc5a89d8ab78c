#include "network/TLSSession.h"

#include "network/IPAddress.h"
#include "network/NetworkErrors.h"
#include "network/TLSClientContext.h"

#include <cerrno>
#include <map>
#include <mutex>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <sys/socket.h>

namespace net {

namespace {

// A socket BIO of our own: the stock one writes with write(2), which raises
// SIGPIPE when the peer has gone.
int bioWrite(BIO* bio, const char* data, int size)
{
    BIO_clear_retry_flags(bio);
    ssize_t count;
    do {
        count = ::send(BIO_get_fd(bio, nullptr), data, static_cast<size_t>(size), MSG_NOSIGNAL);
    } while (count < 0 && errno == EINTR);
    if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
        BIO_set_retry_write(bio);
    return static_cast<int>(count);
}

int bioRead(BIO* bio, char* buffer, int size)
{
    BIO_clear_retry_flags(bio);
    ssize_t count;
    do {
        count = ::recv(BIO_get_fd(bio, nullptr), buffer, static_cast<size_t>(size), 0);
    } while (count < 0 && errno == EINTR);
    if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
        BIO_set_retry_read(bio);
    return static_cast<int>(count);
}

int bioPuts(BIO* bio, const char* text) { return bioWrite(bio, text, static_cast<int>(strlen(text))); }

const BIO_METHOD* noSignalSocketMethod()
{
    static BIO_METHOD* method = [] {
        // Start from the stock socket BIO so that its fd control calls
        // (BIO_set_fd, BIO_get_fd) keep working; only I/O is replaced.
        BIO_METHOD* m = BIO_meth_new(BIO_TYPE_SOCKET, "kestrova socket");
        const BIO_METHOD* base = BIO_s_socket();
        BIO_meth_set_write(m, bioWrite);
        BIO_meth_set_read(m, bioRead);
        BIO_meth_set_puts(m, bioPuts);
        BIO_meth_set_ctrl(m, BIO_meth_get_ctrl(base));
        BIO_meth_set_create(m, BIO_meth_get_create(base));
        BIO_meth_set_destroy(m, BIO_meth_get_destroy(base));
        return m;
    }();
    return method;
}

// A client context with the floor that trusts the system's roots and
// `caFile`. Its verification parameters ask for a certificate fit to
// authenticate a TLS server, which the handshake and verifyCertificateChain
// both take from it.
SSL_CTX* makeContext(const std::string& caFile)
{
    SSL_CTX* context = SSL_CTX_new(TLS_client_method());
    if (!context)
        return nullptr;
    if (!applyTLSFloor(context)) {
        SSL_CTX_free(context);
        return nullptr;
    }
    SSL_CTX_set_default_verify_paths(context);
    trustCAFile(context, caFile);
    SSL_CTX_set_mode(context, SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER | SSL_MODE_ENABLE_PARTIAL_WRITE);
    return context;
}

// One context per extra CA file (the setting may change under tests).
SSL_CTX* contextFor(const std::string& caFile)
{
    struct ContextFree {
        void operator()(SSL_CTX* context) const { SSL_CTX_free(context); }
    };
    static std::mutex mutex;
    // Never destroyed: a stream on a worker may still hold a session made
    // from one while the process exits.
    static auto& contexts = *new std::map<std::string, std::unique_ptr<SSL_CTX, ContextFree>>;
    std::lock_guard lock(mutex);
    auto found = contexts.find(caFile);
    if (found != contexts.end())
        return found->second.get();
    SSL_CTX* context = makeContext(caFile);
    if (!context)
        return nullptr;
    contexts.emplace(caFile, std::unique_ptr<SSL_CTX, ContextFree>(context));
    return context;
}

int64_t verifyFailureCode(long result)
{
    switch (result) {
    case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT:
    case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN:
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT:
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
    case X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE: return kTLSErrorUnknownRoot;
    case X509_V_ERR_CERT_HAS_EXPIRED: return kTLSErrorCertificateExpired;
    case X509_V_ERR_CERT_NOT_YET_VALID: return kTLSErrorCertificateNotYetValid;
    default: return kTLSErrorBadCertificate;
    }
}

// Sets up the check of a chain as a client's handshake sets up its own: a
// TLS server's certificate, the context's parameters, its security level
// (the size of every key, the digest of every signature but the root's),
// and the host.
bool prepareServerCheck(X509_STORE_CTX* check, SSL_CTX* context, const std::string& host)
{
    X509_VERIFY_PARAM* param = X509_STORE_CTX_get0_param(check);
    if (X509_STORE_CTX_set_default(check, "ssl_server") != 1 ||
        X509_VERIFY_PARAM_set1(param, SSL_CTX_get0_param(context)) != 1)
        return false;
    X509_VERIFY_PARAM_set_auth_level(param, SSL_CTX_get_security_level(context));
    requireHostInSubjectAltName(param, host);
    return true;
}

}  // namespace

fnd::Result<void> TLSSession::verifyCertificateChain(const std::string& pemChain, const std::string& host)
{
    const std::string what = "TLS with " + host + ": certificate rejected: ";
    SSL_CTX* context = contextFor(configuredCAFile());
    BIO* bio = BIO_new_mem_buf(pemChain.data(), int(pemChain.size()));
    X509* leaf = bio ? PEM_read_bio_X509(bio, nullptr, nullptr, nullptr) : nullptr;
    STACK_OF(X509)* intermediates = sk_X509_new_null();
    while (X509* next = leaf ? PEM_read_bio_X509(bio, nullptr, nullptr, nullptr) : nullptr)
        sk_X509_push(intermediates, next);
    ERR_clear_error();  // the end of the PEM text reads as an error
    X509_STORE_CTX* check = X509_STORE_CTX_new();
    long result = X509_V_ERR_UNSPECIFIED;
    if (context && leaf && check && X509_STORE_CTX_init(check, SSL_CTX_get_cert_store(context), leaf, intermediates) &&
        prepareServerCheck(check, context, host)) {
        result = X509_verify_cert(check) == 1 ? X509_V_OK : X509_STORE_CTX_get_error(check);
    }
    X509_STORE_CTX_free(check);
    sk_X509_pop_free(intermediates, X509_free);
    X509_free(leaf);
    BIO_free(bio);
    if (!leaf)
        return fnd::Error::make(kOSStatusErrorDomain, kTLSErrorBadCertificate, what + "no certificate");
    if (result != X509_V_OK)
        return fnd::Error::make(kOSStatusErrorDomain, verifyFailureCode(result),
                                what + X509_verify_cert_error_string(result));
    return {};
}

fnd::Result<std::unique_ptr<TLSSession>> TLSSession::create(int fd, const std::string& host, bool validate)
{
    SSL_CTX* context = contextFor(configuredCAFile());
    SSL* ssl = context ? SSL_new(context) : nullptr;
    if (!ssl)
        return fnd::Error::make(kOSStatusErrorDomain, kTLSErrorGeneric, "cannot set up TLS");
    std::unique_ptr<TLSSession> session(new TLSSession(ssl, host));
    BIO* bio = BIO_new(noSignalSocketMethod());
    BIO_set_fd(bio, fd, BIO_NOCLOSE);
    SSL_set_bio(ssl, bio, bio);
    if (!IPAddress::parse(host))
        SSL_set_tlsext_host_name(ssl, host.c_str());
    if (validate) {
        requireHostInSubjectAltName(SSL_get0_param(ssl), host);
        SSL_set_verify(ssl, SSL_VERIFY_PEER, nullptr);
    } else {
        SSL_set_verify(ssl, SSL_VERIFY_NONE, nullptr);
    }
    SSL_set_connect_state(ssl);
    return session;
}

TLSSession::~TLSSession() { SSL_free(ssl_); }

IOResult TLSSession::outcome(int result, bool handshaking, const char* what)
{
    if (result > 0)
        return IOResult::done(static_cast<size_t>(result));
    int savedErrno = errno;
    int error = SSL_get_error(ssl_, result);
    switch (error) {
    case SSL_ERROR_WANT_READ: return {IOResult::WantRead, 0, std::nullopt};
    case SSL_ERROR_WANT_WRITE: return {IOResult::WantWrite, 0, std::nullopt};
    case SSL_ERROR_ZERO_RETURN:
        if (!handshaking)
            return {IOResult::Closed, 0, std::nullopt};
        break;
    default: break;
    }
    unsigned long queued = ERR_peek_last_error();
    char reason[256] = "";
    if (queued)
        ERR_error_string_n(queued, reason, sizeof reason);
    ERR_clear_error();
    std::string description = std::string(what) + " with " + host_;
    if (handshaking) {
        long verify = SSL_get_verify_result(ssl_);
        if (verify != X509_V_OK) {
            return IOResult::failed(
                fnd::Error::make(kOSStatusErrorDomain, verifyFailureCode(verify),
                                 description + ": certificate rejected: " + X509_verify_cert_error_string(verify)));
        }
        if (error == SSL_ERROR_SYSCALL || error == SSL_ERROR_ZERO_RETURN) {
            return IOResult::failed(fnd::Error::make(kOSStatusErrorDomain, kTLSErrorClosedAbort,
                                                     description + ": the peer closed during the handshake"));
        }
        return IOResult::failed(fnd::Error::make(kOSStatusErrorDomain, kTLSErrorGeneric, description + ": " + reason));
    }
    if (error == SSL_ERROR_SYSCALL) {
        // An EOF without close_notify, or a socket error.
        if (savedErrno == 0 || queued)
            return {IOResult::Closed, 0, std::nullopt};
        return IOResult::failed(socketError(savedErrno, description));
    }
    return IOResult::failed(fnd::Error::make(kOSStatusErrorDomain, kTLSErrorGeneric, description + ": " + reason));
}

IOResult TLSSession::handshake()
{
    ERR_clear_error();
    errno = 0;
    return outcome(SSL_do_handshake(ssl_), true, "TLS handshake");
}

IOResult TLSSession::read(uint8_t* buffer, size_t size)
{
    ERR_clear_error();
    errno = 0;
    return outcome(SSL_read(ssl_, buffer, static_cast<int>(std::min<size_t>(size, 1 << 30))), false, "TLS read");
}

IOResult TLSSession::write(const uint8_t* data, size_t size)
{
    ERR_clear_error();
    errno = 0;
    return outcome(SSL_write(ssl_, data, static_cast<int>(std::min<size_t>(size, 1 << 30))), false, "TLS write");
}

bool TLSSession::hasBufferedInput() const { return SSL_pending(ssl_) > 0; }

}  // namespace net
