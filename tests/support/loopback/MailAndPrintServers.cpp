#include "support/loopback/MailAndPrintServers.h"

#include "support/TestHome.h"
#include "support/loopback/TestServers.h"

#include "foundation/Base64.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <strings.h>
#include <thread>

namespace testing_support {

namespace {

const std::string kSupportFolder = KESTROVA_LOOPBACK_SUPPORT_DIR;

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The port a server printed as "port N" once it listens; 0 when it did not
// within the time.
int waitForAnnouncedPort(const ServerProcess& server, double timeoutSeconds)
{
    static const std::regex announced(R"(port (\d+))");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
    while (std::chrono::steady_clock::now() < deadline) {
        std::smatch match;
        const std::string log = server.log();
        if (std::regex_search(log, match, announced))
            return std::stoi(match[1]);
        // Polling a server that is starting up; not a test's timing.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return 0;
}

}  // namespace

std::vector<std::string> SMTPSink::Message::header(const std::string& name) const
{
    std::vector<std::string> values;
    for (const auto& [key, value] : headers)
        if (strcasecmp(key.c_str(), name.c_str()) == 0)
            values.push_back(value);
    return values;
}

std::unique_ptr<SMTPSink> SMTPSink::start(const Options& options)
{
    auto sink = std::make_unique<SMTPSink>();
    sink->folder = makeTempFolder("smtp");
    std::vector<std::string> argv = {"/usr/bin/python3", kSupportFolder + "/smtp_sink.py", sink->folder};
    if (!options.user.empty())
        argv.insert(argv.end(), {"--auth", options.user + ":" + options.password});
    for (const std::string& address : options.refused)
        argv.insert(argv.end(), {"--refuse", address});
    if (options.tls != TLS::None)
        argv.insert(argv.end(),
                    {options.tls == TLS::StartTLS ? "--starttls" : "--smtps",
                     testCertificatesFolder() + "/" + options.certificate});
    if (options.onlyTLS10)
        argv.push_back("--only-tls1.0");
    sink->process = ServerProcess::start(argv, sink->folder + "/sink.log");
    sink->port = sink->process ? waitForAnnouncedPort(*sink->process, 15) : 0;
    if (sink->port == 0)
        throw std::runtime_error("cannot start the SMTP sink" + (sink->process ? ": " + sink->process->log() : ""));
    return sink;
}

std::vector<SMTPSink::Message> SMTPSink::messages() const
{
    std::vector<Message> messages;
    for (int n = 1; std::filesystem::exists(folder + "/" + std::to_string(n) + ".envelope"); ++n) {
        const std::string stem = folder + "/" + std::to_string(n);
        Message message;
        message.data = readFile(stem + ".eml");
        std::istringstream envelope(readFile(stem + ".envelope"));
        std::getline(envelope, message.mailFrom);
        for (std::string line; std::getline(envelope, line);)
            message.recipients.push_back(line);
        std::istringstream summary(readFile(stem + ".summary"));
        for (std::string line; std::getline(summary, line);) {
            const size_t space = line.find(' ');
            const std::string kind = line.substr(0, space), rest = line.substr(space + 1);
            const size_t tab = rest.find('\t'), tab2 = rest.find('\t', tab + 1);
            if (kind == "header")
                message.headers.emplace_back(rest.substr(0, tab), rest.substr(tab + 1));
            else if (kind == "multipart")
                message.multiparts.push_back(rest);
            else if (kind == "part")
                message.parts.push_back({rest.substr(0, tab), rest.substr(tab + 1, tab2 - tab - 1),
                                         fnd::Base64::decode(rest.substr(tab2 + 1)).value_or(fnd::Data{})});
        }
        messages.push_back(std::move(message));
    }
    return messages;
}

std::unique_ptr<IPPPrinter> IPPPrinter::start(const std::string& formats)
{
    auto printer = std::make_unique<IPPPrinter>();
    printer->folder = makeTempFolder("ipp");
    printer->spool = printer->folder + "/spool";
    std::filesystem::create_directory(printer->spool);
    const std::string busPath = printer->folder + "/bus";
    printer->bus = ServerProcess::start(
        {"/usr/bin/dbus-daemon", "--session", "--address=unix:path=" + busPath, "--nofork", "--nopidfile"},
        printer->folder + "/bus.log", busPath);
    if (!printer->bus)
        throw std::runtime_error("cannot start the D-Bus of the test printer");
    // "-n 127.0.0.1" makes it give up on its IPv6 listener; "localhost" listens on both.
    printer->process =
        ServerProcess::startOnFreePorts(1, printer->folder + "/printer.log", [&](const std::vector<int>& ports) {
            printer->port = ports[0];
            return std::vector<std::string>{"/usr/bin/env",
                                            "DBUS_SYSTEM_BUS_ADDRESS=unix:path=" + busPath,
                                            "/usr/sbin/ippeveprinter",
                                            "-r",
                                            "off",
                                            "-n",
                                            "localhost",
                                            "-p",
                                            std::to_string(printer->port),
                                            "-d",
                                            printer->spool,
                                            "-k",
                                            "-f",
                                            formats,
                                            kName};
        });
    if (!printer->process)
        throw std::runtime_error("cannot start ippeveprinter: " + readFile(printer->folder + "/printer.log"));
    printer->uri = "ipp://localhost:" + std::to_string(printer->port) + "/ipp/print";
    return printer;
}

std::vector<std::string> IPPPrinter::spoolFiles() const
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(spool))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::string IPPPrinter::jobAttributes(int jobID) const
{
    const std::string test = folder + "/get-job.test";
    std::ofstream(test)
        << "{\n  OPERATION Get-Job-Attributes\n  GROUP operation-attributes-tag\n"
           "  ATTR charset attributes-charset utf-8\n  ATTR naturalLanguage attributes-natural-language en\n"
           "  ATTR uri printer-uri $uri\n  ATTR integer job-id "
        << jobID << "\n  ATTR name requesting-user-name $user\n  STATUS successful-ok\n}\n";
    const std::string output = folder + "/get-job.out";
    runProgram({"/usr/bin/ipptool", "-tv", uri, test}, output);
    return readFile(output);
}

}  // namespace testing_support
