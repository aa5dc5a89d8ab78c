#pragma once

#include "GLPaintingViewController/Shared/MaskReverseReceiver.h"

#include "uikit/View.h"

#include "graphics/Image.h"

#include <memory>

class GLPaintingViewController;

// The mask painter's owner (the main screen): it presents the painter,
// hears how it was left, and dismisses it.
class GLPaintingViewControllerDelegate {
public:
    virtual ~GLPaintingViewControllerDelegate() = default;
    // Done, or Cancel, once the mask is stored.
    virtual void glPaintingViewControllerDidPressFX(GLPaintingViewController& controller) = 0;
    // The dismiss button: nothing was stored.
    virtual void glPaintingViewControllerDidPressDismiss(GLPaintingViewController& controller) = 0;
    // Part of the protocol; the painter never sends it.
    virtual void glPaintingViewControllerDidPressDone(GLPaintingViewController& controller,
                                                      const gfx::ImageRef& image) = 0;

    // The view Done shows while the mask is stored; null shows none.
    virtual ui::ViewRef waiting_view() { return nullptr; }
    // The open effect toolbar, told of a reverse; null tells no one.
    virtual std::shared_ptr<MaskReverseReceiver> m_filter_preview_vc() { return nullptr; }
};
