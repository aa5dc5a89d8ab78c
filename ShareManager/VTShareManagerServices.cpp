// The share manager's Twitter and Flickr managers, and what the caption form
// asks of them (the signed-in user's name, signing out).

#include "ShareManager/VTShareManager.h"

#include "ShareManager/flickr/VTFlickrShareManager.h"
#include "ShareManager/twitter/VTTwitterShareManager.h"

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

bool VTShareManager::logOutOfWebService(ImageServiceType type)
{
    switch (type) {
    case ImageServiceType::Twitter: twitterShareManager()->logout(); return true;
    case ImageServiceType::Flickr: flickrShareManager()->logoutFromFlickr(); return true;
    default: return false;
    }
}

std::optional<std::string> VTShareManager::webServiceUserName(ImageServiceType type)
{
    switch (type) {
    case ImageServiceType::Twitter: return twitterShareManager()->twitterUserName();
    case ImageServiceType::Flickr: return flickrShareManager()->flickrUserName();
    default: return std::nullopt;
    }
}
