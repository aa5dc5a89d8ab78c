// The start view: its hiding once a photo is on its way, and the clipboard
// check that decides whether it offers the clipboard.

#include "KestrovaViewController/KestrovaViewController.h"

#include "services/Pasteboard.h"
#include "uikit/Device.h"

#include <algorithm>

void KestrovaViewController::hideStartViewAnimated(bool animated)
{
    ui::Device::currentDevice().endGeneratingDeviceOrientationNotifications();
    m_blockAutorotation = false;
    if (!animated) {
        m_start_view->setAlpha(0);
        return;
    }
    m_start_view->setAlpha(1);
    ui::View::beginAnimations();
    ui::View::setAnimationDuration(0.5);
    m_start_view->setAlpha(0);
    ui::View::commitAnimations();
}

void KestrovaViewController::askWhetherPasteboardHasImage()
{
    auto weak = weakSelf<KestrovaViewController>();
    svc::Pasteboard::generalPasteboard()->askForPasteboardTypes([weak](const std::vector<std::string>& types) {
        auto self = weak.lock();
        const bool hasImage = std::any_of(types.begin(), types.end(), svc::Pasteboard::isImageType);
        if (!self || hasImage == self->m_pasteboardHasImage)
            return;
        self->m_pasteboardHasImage = hasImage;
        self->placeStartButtons();
    });
}
