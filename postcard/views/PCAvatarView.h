#pragma once

#include "uikit/AlertView.h"
#include "uikit/Button.h"
#include "uikit/GestureRecognizer.h"
#include "uikit/ScrollView.h"
#include "uikit/View.h"

#include "graphics/Image.h"

#include <memory>
#include <optional>
#include <vector>

class PCAvatarView;

// What the strip shows: the stored profile photos and which one is chosen.
class PCAvatarViewDataSource {
public:
    virtual ~PCAvatarViewDataSource() = default;
    virtual int numberOfAvatarsInAvatarView(PCAvatarView& view) = 0;
    virtual gfx::ImageRef avatarViewImageForAvatarAtIndex(PCAvatarView& view, int index) = 0;
    // The chosen photo's index, or none when the card goes without one.
    virtual std::optional<int> selectedAvatarIndexInAvatarView(PCAvatarView& view) = 0;
};

// What the user asked of the strip; the strip stores nothing itself.
class PCAvatarViewDelegate {
public:
    virtual ~PCAvatarViewDelegate() = default;
    virtual void avatarViewDidSelectAvatarAtIndex(PCAvatarView& /*view*/, int /*index*/) {}
    virtual void avatarViewDidRequestDeletionAtIndex(PCAvatarView& /*view*/, int /*index*/) {}
    virtual void avatarViewDidRequestNewAvatar(PCAvatarView& /*view*/) {}
    virtual void avatarViewDidRequestNoAvatar(PCAvatarView& /*view*/) {}
};

// The horizontal strip of profile photos on the message screen: a button
// per stored photo, then one to add a photo, then one for no photo. It marks
// the data source's choice and reports taps, requests for a new photo and
// (after a long press and a confirmation) deletions to its delegate.
class PCAvatarView : public ui::View, public ui::AlertViewDelegate {
public:
    static constexpr int kNewAvatarButtonTag = 6923;
    static constexpr ui::Float kButtonStep = 80;
    static constexpr ui::Float kButtonSize = 88;
    static constexpr ui::Float kFirstButtonX = -4;
    static constexpr ui::Float kStripHeight = 89;
    static constexpr double kDeletePressDuration = 0.75;

    // The width follows the device (the pad's card or the phone's screen),
    // the height is the strip's own; the origin is kept.
    explicit PCAvatarView(const ui::Rect& frame);

    // Held weakly; setting the data source rebuilds the strip.
    void setDataSource(std::weak_ptr<PCAvatarViewDataSource> dataSource);
    std::shared_ptr<PCAvatarViewDataSource> dataSource() const { return dataSource_.lock(); }
    void setDelegate(std::weak_ptr<PCAvatarViewDelegate> delegate) { delegate_ = std::move(delegate); }
    std::shared_ptr<PCAvatarViewDelegate> delegate() const { return delegate_.lock(); }

    // Rebuilds the buttons from the data source, then marks the choice.
    void reloadData();
    // Where the new-photo button is (for anchoring a popover or a sheet), or
    // the scroller's frame when there is none.
    ui::Rect newButtonRect() const;

    ui::ScrollView& scrollView() const { return *scrollView_; }
    const std::vector<std::shared_ptr<ui::Button>>& avatarButtons() const { return avatarButtons_; }

    void alertViewClickedButtonAtIndex(ui::AlertView& alert, int buttonIndex) override;

private:
    void _setupInitialState();
    void _buildScrollView();
    void _updateVisualSelections();
    void _avatarButtonTouched(ui::Control* sender);
    void _newAvatarButtonTouched();
    void _clearAvatarButtonTouched();
    void _handleAvatarLongPress(ui::GestureRecognizer* sender);
    // The photo index of a button of the strip, or none.
    std::optional<int> indexOfButton(const ui::View* button) const;
    int numberOfAvatars();

    std::weak_ptr<PCAvatarViewDataSource> dataSource_;
    std::weak_ptr<PCAvatarViewDelegate> delegate_;
    // The photo an open deletion alert asks about; none while no alert is open.
    std::optional<int> lastIndex_;
    std::shared_ptr<ui::ScrollView> scrollView_;
    std::vector<std::shared_ptr<ui::Button>> avatarButtons_;
};
