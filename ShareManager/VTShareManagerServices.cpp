// The share manager's Twitter, Flickr and Tumblr managers, what the caption
// form asks of them (the signed-in user's name, signing out), and the system's
// share sheet the social services go through where the system has one.

#include "ShareManager/VTShareManager.h"

#include "ShareManager/Network/Network.h"
#include "ShareManager/flickr/VTFlickrShareManager.h"
#include "ShareManager/tumblr/VTTumblrShareManager.h"
#include "ShareManager/twitter/VTTwitterShareManager.h"

#include "services/ClassLookup.h"

const std::shared_ptr<VTTwitterShareManager>& VTShareManager::twitterShareManager()
{
    if (!twitterShareManager_)
        twitterShareManager_ = VTTwitterShareManager::create();
    return twitterShareManager_;
}

const std::shared_ptr<VTFlickrShareManager>& VTShareManager::flickrShareManager()
{
    if (!flickrShareManager_)
        flickrShareManager_ = VTFlickrShareManager::create();
    return flickrShareManager_;
}

const std::shared_ptr<VTTumblrShareManager>& VTShareManager::tumblrShareManager()
{
    if (!tumblrShareManager_)
        tumblrShareManager_ = VTTumblrShareManager::create();
    return tumblrShareManager_;
}

bool VTShareManager::logOutOfWebService(ImageServiceType type)
{
    switch (type) {
    case ImageServiceType::Twitter: twitterShareManager()->logout(); return true;
    case ImageServiceType::Flickr: flickrShareManager()->logoutFromFlickr(); return true;
    // The Tumblr run keeps its sign-in follow-up, so the new sign-in brings
    // the form back for the user who signed in.
    case ImageServiceType::Tumblr: tumblrShareManager()->logoutWithLoginAgain(true); return true;
    default: return false;
    }
}

std::optional<std::string> VTShareManager::webServiceUserName(ImageServiceType type)
{
    switch (type) {
    case ImageServiceType::Twitter: return twitterShareManager()->twitterUserName();
    case ImageServiceType::Flickr: return flickrShareManager()->flickrUserName();
    case ImageServiceType::Tumblr: return tumblrShareManager()->username();
    default: return std::nullopt;
    }
}

std::string VTShareManager::defaultTwitterMessage() { return twitterShareManager()->defaultMessage(); }

std::string VTShareManager::tumblrUsername() { return tumblrShareManager()->username(); }

void VTShareManager::logoutFromTwitter() { twitterShareManager()->logout(); }

void VTShareManager::logoutFromFlickr() { flickrShareManager()->logoutFromFlickr(); }

void VTShareManager::logoutFromTumblrWithLoginAgain(bool loginAgain)
{
    tumblrShareManager()->logoutWithLoginAgain(loginAgain);
}

std::string VTShareManager::tumblrBlogToPostURL() { return tumblrShareManager()->selectedBlogURL(); }

std::string VTShareManager::tumblrBlogTitle() { return tumblrShareManager()->selectedBlogTitle(); }

void VTShareManager::changeSelectedTumblrBlog() { tumblrShareManager()->requestUserInfo(); }

bool VTShareManager::networkReachable()
{
    if (connectedToNetwork())
        return true;
    Network::showHaveNotConnectionToInternetAlert();
    return false;
}

bool VTShareManager::presentComposeSheet(svc::ComposeServiceType type, const std::string& serviceName,
                                         const std::string& text, gfx::ImageRef image)
{
    if (!svc::classExists("SLComposeViewController"))
        return false;
    std::shared_ptr<svc::ComposeViewController> sheet = svc::ComposeViewController::isAvailableForServiceType(type)
        ? svc::ComposeViewController::composeViewControllerForServiceType(type)
        : nullptr;
    if (!sheet) {
        showAlertLoginInSettingsToServiceNamed(serviceName);
        return true;
    }
    if (image)
        sheet->addImage(std::move(image));
    sheet->setInitialText(text);
    presentModalViewController(sheet, true);
    return true;
}
