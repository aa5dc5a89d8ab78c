#include "facebook/picker/VTRotationSnapshots.h"

#include "uikit/Screen.h"

#include "graphics/ImageContext.h"

std::shared_ptr<ui::ImageView> CaptureSnapshotOfView(ui::View* view)
{
    if (!view)
        return std::make_shared<ui::ImageView>(gfx::ImageRef());
    const ui::Rect bounds = view->bounds();
    gfx::ImageRef picture;
    if (gfx::beginImageContext(bounds.size, true, ui::Screen::mainScreen().scale())) {
        if (gfx::BitmapContext* context = gfx::currentContext()) {
            context->translateCTM(-bounds.minX(), -bounds.minY());
            view->layer().renderInContext(*context);
        }
        picture = gfx::imageFromCurrentImageContext();
        gfx::endImageContext();
    }
    auto snapshot = std::make_shared<ui::ImageView>(picture);
    snapshot->setFrame(view->frame());
    return snapshot;
}

std::shared_ptr<ui::ImageView> VTCoverWithSnapshot(ui::View& view)
{
    auto before = CaptureSnapshotOfView(&view);
    // Inside the view, the picture lies over its bounds, wherever the view sits.
    before->setFrame(view.bounds());
    view.addSubview(before);
    return before;
}

std::shared_ptr<ui::ImageView> VTCrossFadeToSnapshot(ui::View& view, const std::shared_ptr<ui::ImageView>& before,
                                                     double duration)
{
    // The new layout's picture must not hold the old one lying over it.
    if (before)
        before->setHidden(true);
    auto after = CaptureSnapshotOfView(&view);
    after->setFrame(view.bounds());
    if (!before) {
        view.addSubview(after);
        return after;
    }
    before->setHidden(false);
    view.insertSubviewBelow(after, before.get());
    ui::View::animate(duration, [before] { before->setAlpha(0); });
    return after;
}

void VTRemoveSnapshots(std::shared_ptr<ui::ImageView>& before, std::shared_ptr<ui::ImageView>& after)
{
    for (auto* snapshot : {&before, &after}) {
        if (*snapshot)
            (*snapshot)->removeFromSuperview();
        snapshot->reset();
    }
}
