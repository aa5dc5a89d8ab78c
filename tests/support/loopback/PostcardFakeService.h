#pragma once

#include "support/loopback/LoopbackServer.h"

#include "foundation/Value.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace testing_support {

// The fake postcard service (fake_postcard.py) on a loopback port, over
// HTTPS with the test CA's leaf. Starting it trusts the test CA
// (`network_ca_file`) and points `postcard_api_host` at it. Any path answers
// {"result": "ok", ...} unless replies were scripted for it; every request is
// recorded as the service read it. Stopped by process id when the object goes.
class PostcardFakeService {
public:
    static std::unique_ptr<PostcardFakeService> start();

    // "127.0.0.1:<port>".
    std::string host() const;
    // The settings the service's start wrote, to write again after a test changed them.
    std::string settingsText() const;

    // One scripted reply, taken by the next request to its path.
    struct Reply {
        int status = 200;
        std::string body;
        std::string contentType = "application/json";
        // "", "close", "reset", "hold", "cut", "huge" (20 MiB) or "redirect".
        std::string fault;
        double delay = 0;
        std::string location;  // the redirect's path
    };
    void enqueue(const std::string& path, const Reply& reply) const;
    void enqueueJSON(const std::string& path, const std::string& json, int status = 200) const;
    void enqueueFault(const std::string& path, const std::string& fault, const std::string& location = {}) const;
    // Held replies: one goes on per release, or all.
    void releaseOne() const;
    void releaseAll() const;

    // One request as the service read it.
    struct Request {
        std::string method, path, query;
        std::vector<std::pair<std::string, std::string>> headers;
        std::string body;
        std::map<std::string, std::string> form;            // a form body's fields
        std::map<std::string, std::string> parts;           // a multipart body's text parts
        std::map<std::string, std::string> files;           // its file parts: "filename;content type;size"
        std::string header(const std::string& name) const;  // "" when absent
        // The form's or the multipart body's fields.
        const std::map<std::string, std::string>& fields() const { return parts.empty() ? form : parts; }
    };
    std::vector<Request> requests() const;
    std::vector<Request> requestsTo(const std::string& path) const;

    std::string log() const { return process_->log(); }

private:
    int port_ = 0;
    std::string folder_;
    std::unique_ptr<ServerProcess> process_;
    mutable int scripted_ = 0;
};

}  // namespace testing_support
