#pragma once

#include "services/MailAddress.h"
#include "services/MailSettings.h"
#include "services/OutgoingMail.h"

#include "support/loopback/MailAndPrintServers.h"

#include <string>

namespace mail_test {

// Settings for the sink: plain SMTP on its loopback port, no TLS.
inline svc::MailSettings sinkSettings(const testing_support::SMTPSink& sink)
{
    svc::MailSettings settings;
    settings.url = "smtp://127.0.0.1:" + std::to_string(sink.port);
    settings.from = "editor@example.test";
    settings.requireStartTLS = false;
    settings.connectTimeout = 5;
    settings.timeout = 20;
    return settings;
}

inline svc::MailAddress address(const std::string& text) { return svc::parseMailAddress(text, "test").value(); }

// A 10 KB stand-in for a JPEG: bytes of every value, so that any encoding
// slip shows.
inline fnd::Data attachmentBytes()
{
    fnd::Data bytes(10 * 1024);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = uint8_t(i * 7 + i / 256);
    return bytes;
}

inline std::string text(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

}  // namespace mail_test
