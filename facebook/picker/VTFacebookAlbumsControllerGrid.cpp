#include "facebook/picker/VTFacebookAlbumsController.h"

#include "foundation/Log.h"

// HOOK for the photo grid: this file's one function becomes
//     if (auto* navigation = navigationController())
//         navigation->pushViewController(
//             VTFacebookPhotoListController::controllerWithAlbumID(albumID, name, callback()), true);
// when the grid's screen joins the library. Until then a chosen album only
// says so in the log.
void VTFacebookAlbumsController::pushPhotoGrid(const std::string& albumID, const std::string& /*name*/)
{
    fnd::log("photo picker: no photo grid to open album " + albumID + " in");
}
