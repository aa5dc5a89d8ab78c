#include "NetworkTestSupport.h"

#include "foundation/Paths.h"
#include "foundation/Settings.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace network_test {

testing_support::NginxServer& nginx()
{
    static auto server = testing_support::NginxServer::start();
    return *server;
}

std::string httpURL(const std::string& path) { return "http://a.test:" + std::to_string(nginx().http) + path; }

void trustTestCA()
{
    std::filesystem::create_directories(fnd::Paths::preferencesDirectory());
    testing_support::writeTextFile(
        fnd::Paths::appendingPathComponent(fnd::Paths::preferencesDirectory(), "settings.conf"),
        "network_ca_file = " + testing_support::testCertificatesFolder() + "/ca.pem\n");
    fnd::Settings::resetSharedForTesting();
}

fnd::URL url(const std::string& text)
{
    auto parsed = fnd::URL::parse(text);
    EXPECT_TRUE(parsed) << text;
    return parsed.value_or(fnd::URL{});
}

std::shared_ptr<net::HTTPReadStream> makeStream(const std::string& target, const std::string& method, std::string body,
                                                std::unique_ptr<fnd::InputStream> bodyStream)
{
    auto message = net::HTTPMessage::request(method, url(target));
    EXPECT_TRUE(message) << target;
    message->setBody(std::vector<uint8_t>(body.begin(), body.end()));
    auto stream = net::HTTPReadStream::create(std::move(message.value()), std::move(bodyStream));
    stream->setResolver(std::make_shared<LoopbackResolver>());
    stream->setProxy(net::ProxyEntry::direct());
    return stream;
}

Outcome run(const std::shared_ptr<net::HTTPReadStream>& stream, double timeoutSeconds)
{
    Outcome outcome;
    bool done = false;
    net::HTTPReadStream* raw = stream.get();
    stream->setClient(net::kStreamEventOpenCompleted | net::kStreamEventHasBytesAvailable |
                          net::kStreamEventErrorOccurred | net::kStreamEventEndEncountered,
                      [&, raw](unsigned event) {
                          if (event == net::kStreamEventHasBytesAvailable) {
                              uint8_t buffer[16384];
                              ssize_t n = raw->read(buffer, sizeof buffer);
                              if (n > 0)
                                  outcome.body.append(reinterpret_cast<char*>(buffer), static_cast<size_t>(n));
                          } else if (event == net::kStreamEventErrorOccurred) {
                              outcome.error = raw->error();
                              done = true;
                          } else if (event == net::kStreamEventEndEncountered) {
                              outcome.ended = true;
                              done = true;
                          }
                      });
    auto& loop = fnd::RunLoop::current();
    stream->scheduleInRunLoop(loop, fnd::kDefaultRunLoopMode);
    EXPECT_TRUE(stream->open());
    EXPECT_TRUE(loop.runUntil([&] { return done; }, timeoutSeconds)) << "the stream neither ended nor failed";
    outcome.header = stream->responseHeader();
    outcome.bodyBytesWritten = stream->bodyBytesWritten();
    stream->setClient(0, nullptr);
    return outcome;
}

Outcome fetch(const std::string& target) { return run(makeStream(target)); }

}  // namespace network_test
