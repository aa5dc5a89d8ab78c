#pragma once

#include "uikit/ViewController.h"

#include "graphics/Image.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace svc {

// The social services a share sheet posts to.
enum class ComposeServiceType { Facebook, Twitter };

// How the user ended a share sheet.
enum class ComposeViewControllerResult { Cancelled = 0, Done = 1 };

// The system's share sheet for a social service: an initial text, images and
// links the user may edit before posting. This desktop has none, so
// classExists("SLComposeViewController") answers NO and callers take their
// plain path; tests install a service that makes sheets and end them.
class ComposeViewController : public ui::ViewController {
public:
    using Completion = std::function<void(ComposeViewControllerResult result)>;

    // What the system offers: whether a service has an account set up, and
    // a sheet for it (null: none can be made now).
    struct Service {
        std::function<bool(ComposeServiceType type)> isAvailable;
        std::function<std::shared_ptr<ComposeViewController>(ComposeServiceType type)> make;
    };

    explicit ComposeViewController(ComposeServiceType type) : type_(type) {}

    static bool isAvailableForServiceType(ComposeServiceType type);
    static std::shared_ptr<ComposeViewController> composeViewControllerForServiceType(ComposeServiceType type);
    // An empty service restores this system's: nothing available, no sheet.
    static void setServiceForTesting(Service service);

    ComposeServiceType serviceType() const { return type_; }
    // Each answers whether the sheet took it (it takes everything).
    bool setInitialText(const std::string& text);
    bool addImage(gfx::ImageRef image);
    bool addURL(const std::string& url);
    const std::string& initialText() const { return initialText_; }
    const std::vector<gfx::ImageRef>& images() const { return images_; }
    const std::vector<std::string>& urls() const { return urls_; }

    void setCompletionHandler(Completion completion) { completion_ = std::move(completion); }
    // The user ended the sheet: the completion runs once, later endings are ignored.
    void finish(ComposeViewControllerResult result);

private:
    ComposeServiceType type_;
    std::string initialText_;
    std::vector<gfx::ImageRef> images_;
    std::vector<std::string> urls_;
    Completion completion_;
};

}  // namespace svc
