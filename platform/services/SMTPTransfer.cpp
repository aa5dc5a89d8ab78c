#include "services/SMTPTransfer.h"

#include "services/CurlGlobal.h"
#include "services/MailError.h"
#include "services/MailText.h"

#include "network/TLSClientContext.h"

#include <curl/curl.h>
#include <openssl/ssl.h>

#include <memory>
#include <string>

namespace svc {

namespace {

struct EasyDeleter {
    void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};
struct MimeDeleter {
    void operator()(curl_mime* mime) const { curl_mime_free(mime); }
};
struct ListDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using Easy = std::unique_ptr<CURL, EasyDeleter>;
using Mime = std::unique_ptr<curl_mime, MimeDeleter>;
using List = std::unique_ptr<curl_slist, ListDeleter>;

void append(List& list, const std::string& line) { list.reset(curl_slist_append(list.release(), line.c_str())); }

std::string joinedHeaderForms(const std::vector<MailAddress>& addresses)
{
    std::string joined;
    for (const MailAddress& address : addresses)
        joined += (joined.empty() ? "" : ", ") + address.headerForm();
    return joined;
}

void addTextPart(curl_mime* mime, const std::string& text, const char* type)
{
    curl_mimepart* part = curl_mime_addpart(mime);
    curl_mime_data(part, text.data(), text.size());
    curl_mime_type(part, type);
    // Long lines and non-ASCII text survive every relay quoted-printable.
    curl_mime_encoder(part, "quoted-printable");
}

// The body parts and attachments; the message's own headers are the easy
// handle's header list.
Mime buildBody(CURL* curl, const OutgoingMail& mail)
{
    Mime mixed(curl_mime_init(curl));
    if (mail.bodyIsHTML) {
        Mime alternative(curl_mime_init(curl));
        addTextPart(alternative.get(), plainTextFromHTML(mail.body), "text/plain; charset=utf-8");
        addTextPart(alternative.get(), mail.body, "text/html; charset=utf-8");
        curl_mimepart* part = curl_mime_addpart(mixed.get());
        curl_mime_subparts(part, alternative.release());  // the part owns it now
        curl_mime_type(part, "multipart/alternative");
    } else {
        addTextPart(mixed.get(), mail.body, "text/plain; charset=utf-8");
    }
    for (const MailAttachment& attachment : mail.attachments) {
        curl_mimepart* part = curl_mime_addpart(mixed.get());
        curl_mime_data(part, reinterpret_cast<const char*>(attachment.data.data()), attachment.data.size());
        curl_mime_type(part, foldToOneLine(attachment.mimeType).c_str());
        curl_mime_filename(part, foldToOneLine(attachment.fileName).c_str());
        curl_mime_encoder(part, "base64");
    }
    return mixed;
}

List buildHeaders(const OutgoingMail& mail)
{
    List headers;
    append(headers, "Date: " + mailDate(mail.date));
    append(headers, "From: " + mail.from.headerForm());
    if (!mail.to.empty())
        append(headers, "To: " + joinedHeaderForms(mail.to));
    if (!mail.cc.empty())
        append(headers, "Cc: " + joinedHeaderForms(mail.cc));
    append(headers, "Message-ID: <" + mail.messageID + ">");
    append(headers, "Subject: " + encodeHeaderValue(foldToOneLine(mail.subject)));
    return headers;
}

List buildRecipients(const OutgoingMail& mail)
{
    List recipients;
    for (const auto* group : {&mail.to, &mail.cc, &mail.bcc})
        for (const MailAddress& address : *group)
            append(recipients, "<" + address.address + ">");
    return recipients;
}

// The server's replies arrive here (libcurl hands SMTP response lines to the
// header callback). The first refusal (a 4xx or 5xx reply) is the server's
// reason; what follows it is the goodbye.
size_t keepFirstRefusal(char* data, size_t size, size_t count, void* userdata)
{
    auto& refusal = *static_cast<std::string*>(userdata);
    std::string line(data, size * count);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.pop_back();
    if (refusal.empty() && !line.empty() && (line[0] == '4' || line[0] == '5'))
        refusal = line;
    return size * count;
}

// What the mail's TLS asks of the server, read before the transfer starts.
struct MailTLS {
    std::string host;    // as the certificate must name it
    std::string caFile;  // trusted besides the system's roots
};

// The host libcurl connects to (an IPv6 address without its brackets); ""
// when the URL names none.
std::string mailHost(const std::string& url)
{
    CURLU* parsed = curl_url();
    char* host = nullptr;
    std::string found;
    if (parsed &&
        curl_url_set(parsed, CURLUPART_URL, url.c_str(), CURLU_GUESS_SCHEME | CURLU_NON_SUPPORT_SCHEME) == CURLUE_OK &&
        curl_url_get(parsed, CURLUPART_HOST, &host, 0) == CURLUE_OK)
        found = host;
    curl_free(host);
    curl_url_cleanup(parsed);
    if (found.size() > 2 && found.front() == '[' && found.back() == ']')
        found = found.substr(1, found.size() - 2);
    return found;
}

// Called with libcurl's OpenSSL context, made with the machine's OpenSSL
// configuration, before its handshake: the network layer's floor and extra
// trust, and the mail host in the certificate's subjectAltName alone
// (libcurl's own check would take the common name of a certificate without
// one).
CURLcode holdToTheTLSFloor(CURL*, void* sslContext, void* userdata)
{
    auto* context = static_cast<SSL_CTX*>(sslContext);
    const auto& tls = *static_cast<const MailTLS*>(userdata);
    if (tls.host.empty() || !net::applyTLSFloor(context))
        return CURLE_SSL_CONNECT_ERROR;
    net::trustCAFile(context, tls.caFile);
    net::requireHostInSubjectAltName(SSL_CTX_get0_param(context), tls.host);
    return CURLE_OK;
}

// A handshake refused, by either side, or a certificate refused.
bool isTLSFailure(CURLcode code)
{
    return code == CURLE_SSL_CONNECT_ERROR || code == CURLE_PEER_FAILED_VERIFICATION || code == CURLE_SSL_CIPHER ||
        code == CURLE_SSL_CERTPROBLEM || code == CURLE_SSL_CACERT_BADFILE || code == CURLE_USE_SSL_FAILED;
}

int checkStop(void* userdata, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    const auto* shouldStop = static_cast<const std::function<bool()>*>(userdata);
    return *shouldStop && (*shouldStop)() ? 1 : 0;
}

fnd::Error sendFailure(CURL* curl, CURLcode code, const std::string& refusal, const char* errorText,
                       const MailSettings& settings)
{
    long response = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &response);
    const std::string why = errorText[0] ? std::string(errorText) : std::string(curl_easy_strerror(code));
    std::string reason;
    if (!refusal.empty())
        reason = "the mail server at " + settings.displayURL() + " answered \"" + refusal + "\"";
    else if (isTLSFailure(code))
        reason = "no secure connection to the mail server at " + settings.displayURL() + " (" + why + ")";
    else
        reason = "the mail server at " + settings.displayURL() + " could not take the message (" + why + ")";
    fnd::Error error =
        fnd::Error::make(std::string(kMailErrorDomain), MailErrorSendFailed, "Mail not sent: " + reason + ".");
    error.userInfo.set(kMailCurlCodeKey, int64_t(code));
    error.userInfo.set(kMailResponseCodeKey, int64_t(response));
    return error;
}

}  // namespace

fnd::Result<void> sendMail(const OutgoingMail& mail, const MailSettings& settings,
                           const std::function<bool()>& shouldStop)
{
    FND_TRY(ensureCurlInitialised());
    Easy curl(curl_easy_init());
    if (!curl)
        return fnd::Error::make(std::string(kMailErrorDomain), MailErrorSendFailed,
                                "Mail not sent: libcurl could not start a transfer.");
    Mime body = buildBody(curl.get(), mail);
    List headers = buildHeaders(mail);
    List recipients = buildRecipients(mail);
    const std::string sender = "<" + mail.from.address + ">";
    std::string refusal;
    char errorText[CURL_ERROR_SIZE] = {};

    CURL* c = curl.get();
    curl_easy_setopt(c, CURLOPT_URL, settings.url.c_str());
    curl_easy_setopt(c, CURLOPT_MAIL_FROM, sender.c_str());
    curl_easy_setopt(c, CURLOPT_MAIL_RCPT, recipients.get());
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(c, CURLOPT_MIMEPOST, body.get());
    if (!settings.user.empty()) {
        curl_easy_setopt(c, CURLOPT_USERNAME, settings.user.c_str());
        curl_easy_setopt(c, CURLOPT_PASSWORD, settings.password.c_str());
    }
    curl_easy_setopt(c, CURLOPT_USE_SSL, long(settings.requireStartTLS ? CURLUSESSL_ALL : CURLUSESSL_NONE));
    // STARTTLS or smtps://: the TLS floor of every connection of the program.
    // A libcurl on another TLS library takes no OpenSSL context: no mail then,
    // rather than mail below the floor.
    const MailTLS tls{mailHost(settings.url), net::configuredCAFile()};
    CURLcode code = curl_easy_setopt(c, CURLOPT_SSL_CTX_FUNCTION, holdToTheTLSFloor);
    curl_easy_setopt(c, CURLOPT_SSL_CTX_DATA, &tls);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, long(settings.connectTimeout * 1000));
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, long(settings.timeout * 1000));
    // A worker thread: time-outs must not rely on signals.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_VERBOSE, 0L);
    curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, keepFirstRefusal);
    curl_easy_setopt(c, CURLOPT_HEADERDATA, &refusal);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errorText);
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, checkStop);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &shouldStop);

    if (code == CURLE_OK)
        code = curl_easy_perform(c);
    fnd::Result<void> result;
    if (code != CURLE_OK)
        result = sendFailure(c, code, refusal, errorText, settings);
    // The handle goes before the lists and the body it points at.
    curl.reset();
    return result;
}

}  // namespace svc
