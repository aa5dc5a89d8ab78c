#include "facebook/picker/VTFacebookAlbumsController.h"
#include "facebook/picker/VTFacebookPhotoListController.h"

#include "uikit/NavigationController.h"

void VTFacebookAlbumsController::pushPhotoGrid(const std::string& albumID, const std::string& name)
{
    if (auto* navigation = navigationController())
        navigation->pushViewController(VTFacebookPhotoListController::controllerWithAlbumID(albumID, name, callback()),
                                       true);
}
