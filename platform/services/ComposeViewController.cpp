#include "services/ComposeViewController.h"

namespace svc {

namespace {

ComposeViewController::Service& installedService()
{
    static ComposeViewController::Service service;
    return service;
}

}  // namespace

bool ComposeViewController::isAvailableForServiceType(ComposeServiceType type)
{
    const Service& service = installedService();
    return service.isAvailable && service.isAvailable(type);
}

std::shared_ptr<ComposeViewController>
ComposeViewController::composeViewControllerForServiceType(ComposeServiceType type)
{
    const Service& service = installedService();
    return service.make ? service.make(type) : nullptr;
}

void ComposeViewController::setServiceForTesting(Service service) { installedService() = std::move(service); }

bool ComposeViewController::setInitialText(const std::string& text)
{
    initialText_ = text;
    return true;
}

bool ComposeViewController::addImage(gfx::ImageRef image)
{
    if (!image)
        return false;
    images_.push_back(std::move(image));
    return true;
}

bool ComposeViewController::addURL(const std::string& url)
{
    urls_.push_back(url);
    return true;
}

void ComposeViewController::finish(ComposeViewControllerResult result)
{
    Completion completion = std::move(completion_);
    completion_ = nullptr;
    if (completion)
        completion(result);
}

}  // namespace svc
