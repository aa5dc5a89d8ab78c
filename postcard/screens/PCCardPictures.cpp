#include "postcard/screens/PCCardPictures.h"

#include "postcard/session/PCAvatarManager.h"
#include "postcard/session/PCPhotoManager.h"
#include "postcard/views/PCProductView.h"

#include <utility>

PCKeyValueObservable::Registration PCShowCardPictures(std::weak_ptr<PCProductView> view,
                                                      std::weak_ptr<PCAvatarManager> avatarManager,
                                                      std::weak_ptr<PCPhotoManager> photoManager)
{
    const unsigned options = PCKeyValueObservable::New | PCKeyValueObservable::Initial;
    PCKeyValueObservable::Registration avatar;
    PCKeyValueObservable::Registration photo;
    if (auto avatars = avatarManager.lock())
        avatar = avatars->addObserver("selectedIdentifier", options, [view, avatarManager](auto, const auto&) {
            auto card = view.lock();
            auto manager = avatarManager.lock();
            if (!card || !manager)
                return;
            const auto index = manager->indexOfSelectedAvatar();
            const auto data = index ? manager->avatarAtIndex(*index) : std::nullopt;
            card->setAvatarImage(data ? gfx::Image::fromData(*data) : nullptr);
        });
    if (auto photos = photoManager.lock())
        photo = photos->addObserver("finalAssets", options, [view, photoManager](auto, const PCKeyValueChange& change) {
            auto card = view.lock();
            auto manager = photoManager.lock();
            if (!card || !manager || change.newValue.isNull())
                return;
            if (const auto copy = manager->firstFinalDisplayAsset())
                card->setFrontImage(gfx::Image::fromData(*copy));
        });
    return std::make_shared<std::pair<PCKeyValueObservable::Registration, PCKeyValueObservable::Registration>>(
        std::move(avatar), std::move(photo));
}
