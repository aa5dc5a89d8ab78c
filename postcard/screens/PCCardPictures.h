#pragma once

#include "postcard/session/PCKeyValueObserving.h"

#include <memory>

class PCAvatarManager;
class PCPhotoManager;
class PCProductView;

// Keeps a card preview showing the selected profile photo (none hides it)
// and the first finished print photo (a photo not finished yet leaves the
// front as it is), at once and at every change, for as long as the
// registration is kept. Either manager may be absent.
[[nodiscard]] PCKeyValueObservable::Registration PCShowCardPictures(std::weak_ptr<PCProductView> view,
                                                                    std::weak_ptr<PCAvatarManager> avatarManager,
                                                                    std::weak_ptr<PCPhotoManager> photoManager);
