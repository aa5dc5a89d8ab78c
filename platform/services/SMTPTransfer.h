#pragma once

#include "services/MailSettings.h"
#include "services/OutgoingMail.h"

#include "foundation/Error.h"

#include <functional>

namespace svc {

// Hands one message to the mail server over SMTP (libcurl), on the calling
// thread, which it blocks: call it on a worker. The message is MIME
// multipart/mixed: the body (text/plain, or for HTML a multipart/alternative
// of a text/plain rendering and the text/html) and then the attachments in
// Base64. Connecting and logging in are bounded by the connect time-out and
// the whole transfer by the overall one; `shouldStop` (asked now and then)
// ends it early. libcurl's verbose trace stays off: it would carry the
// password and the conversation. TLS (STARTTLS, or an smtps:// server) has
// the network layer's floor (net::applyTLSFloor), trusts `network_ca_file`
// besides the system's roots, and takes a certificate only when its
// subjectAltName names the mail host. A failure is a MailErrorSendFailed
// error whose description gives the server's own reason when it gave one,
// or why no secure connection was made.
fnd::Result<void> sendMail(const OutgoingMail& mail, const MailSettings& settings,
                           const std::function<bool()>& shouldStop = {});

}  // namespace svc
