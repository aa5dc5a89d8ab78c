#pragma once

#include "support/loopback/LoopbackServer.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace testing_support {

// The fake promotion service (fake_promotion.py) on a loopback port the
// system chose, over plain HTTP. Starting it points the settings at it:
// `promotion_service_url` at its root, `promotion_image_url` at its static
// images, `promotion_reachability_host` at 127.0.0.1 (a name to the
// reachability probe, so it follows the routing table the test sets). Unscripted,
// it answers as the service does: events with "ACK", badge and push requests
// with success for the request named. It records every request; stopped by
// process id when the object goes.
class PromotionFakeService {
public:
    // `extraSettings` are written into the settings file beside its own.
    static std::unique_ptr<PromotionFakeService> start(const std::string& extraSettings = {});

    int port() const { return port_; }
    // "http://127.0.0.1:<port>/".
    std::string rootURL() const;
    // The URL of a static image.
    std::string imageURL(const std::string& name) const;
    // The settings lines that point the client at the service.
    std::string settings() const;

    // One request as the service saw it.
    struct Request {
        std::string method, path, body;
        std::map<std::string, std::string> headers;  // names as sent
        std::map<std::string, std::string> form;     // the body by Python's form decoder
    };
    std::vector<Request> requests() const;
    std::vector<Request> requestsTo(const std::string& path) const;

    // The query fields of each feedback form fetched, decoded, in order.
    std::vector<std::map<std::string, std::string>> feedbackForms() const;

    // How a path answers while the script is there (see fake_promotion.py):
    // a status and body, optionally a fault ("held", "closed", "reset",
    // "truncated", "huge", "trailing_lf") and a content type.
    void script(const std::string& path, int status, const std::string& body, const std::string& fault = {},
                const std::string& contentType = "application/json") const;
    void unscript(const std::string& path) const;
    // Held answers wait until released; whether one has started waiting.
    // Each script or image held again holds anew: an earlier release and an
    // earlier answer's waiting count no more.
    void releaseHeldAnswers() const;
    bool isHoldingAnAnswer() const;
    // A static image the service serves under /static/<name>.
    void addImage(const std::string& name, const std::string& bytes) const;
    // The image, added as above, answered only once held answers are released.
    void holdImage(const std::string& name, const std::string& bytes) const;

    // The service down and up again, as when its machine restarts: stopped
    // (its port refuses), then started on the same port and folder, its
    // scripts and records kept. Throws when it cannot listen there again.
    void stop();
    void startAgain();

    std::string log() const { return process_ ? process_->log() : std::string("(stopped)"); }

private:
    // Forgets the last release and the last answer that waited.
    void armHold() const;

    int port_ = 0;
    std::string folder_;
    std::unique_ptr<ServerProcess> process_;
};

}  // namespace testing_support
