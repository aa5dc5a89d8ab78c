#pragma once

#include "support/loopback/LoopbackServer.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace testing_support {

// The SMTP sink (smtp_sink.py on aiosmtpd, run by /usr/bin/python3, which has
// the module whatever python3 comes first on the PATH). It picks its own
// loopback port and announces it; every message it takes lands in `folder`.
struct SMTPSink {
    enum class TLS {
        None,
        StartTLS,  // offered, and required before any mail
        Implicit,  // from the first byte (smtps)
    };
    struct Options {
        std::string user, password;        // AUTH required with exactly these, when set
        std::vector<std::string> refused;  // recipients answered with 550
        TLS tls = TLS::None;
        std::string certificate = "localhost";  // a test certificate's name (mint_test_certificates.py)
        bool onlyTLS10 = false;                 // speaks TLS 1.0 alone
    };
    struct Part {
        std::string type, fileName;    // fileName "-" when none
        std::vector<uint8_t> content;  // decoded
    };
    // A message as received and as Python's mail parser reads it.
    struct Message {
        std::string data;  // as received, headers and body
        std::string mailFrom;
        std::vector<std::string> recipients;
        std::vector<std::pair<std::string, std::string>> headers;  // name, decoded value, in order
        std::vector<std::string> multiparts;                       // container types, outermost first
        std::vector<Part> parts;                                   // leaves, in order

        // The decoded values of every header of that name (any case).
        std::vector<std::string> header(const std::string& name) const;
    };

    static std::unique_ptr<SMTPSink> start(const Options& options);
    static std::unique_ptr<SMTPSink> start() { return start(Options{}); }
    // The messages taken so far, in order.
    std::vector<Message> messages() const;

    int port = 0;
    std::string folder;
    std::unique_ptr<ServerProcess> process;
};

// An IPP Everywhere printer (ippeveprinter of CUPS) on a loopback port, with
// DNS-SD off and the throw-away D-Bus it still wants to find; it keeps every
// document it gets in `spool`. Reached as `uri`, not through a scheduler.
struct IPPPrinter {
    // The name the printer gives itself (its printer-name and printer-info).
    static constexpr const char* kName = "Kestrova Test Printer";
    // `formats`: the document formats it takes, as ippeveprinter's -f.
    static std::unique_ptr<IPPPrinter> start(const std::string& formats = "application/pdf,image/jpeg");
    // The files in the spool folder, sorted by name.
    std::vector<std::string> spoolFiles() const;
    // ipptool's Get-Job-Attributes of a job, as "name (type) = value" lines.
    std::string jobAttributes(int jobID) const;

    int port = 0;
    std::string uri, spool, folder;
    std::unique_ptr<ServerProcess> bus, process;
};

}  // namespace testing_support
