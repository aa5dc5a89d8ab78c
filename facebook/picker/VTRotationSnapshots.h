#pragma once

#include "uikit/ImageView.h"
#include "uikit/View.h"

#include <memory>

// The picker's rotation cross-fade: a picture of the screen as it was lies
// over it while it takes its new layout, and fades out over a picture of the
// new layout, so that the tiles and pages never slide across.

// A picture of `view` as it looks now, in an image view placed at its frame;
// null gives an image view without a picture.
std::shared_ptr<ui::ImageView> CaptureSnapshotOfView(ui::View* view);

// Before the rotation: covers `view` with a picture of itself, on top.
std::shared_ptr<ui::ImageView> VTCoverWithSnapshot(ui::View& view);
// In the rotation's animation, `view` laid out anew: a picture of the new
// layout goes just below `before`, which fades out over `duration`.
std::shared_ptr<ui::ImageView> VTCrossFadeToSnapshot(ui::View& view, const std::shared_ptr<ui::ImageView>& before,
                                                     double duration);
// After the rotation: both pictures go.
void VTRemoveSnapshots(std::shared_ptr<ui::ImageView>& before, std::shared_ptr<ui::ImageView>& after);
