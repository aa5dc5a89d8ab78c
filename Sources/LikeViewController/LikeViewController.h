#pragma once

#include "uikit/View.h"
#include "uikit/ViewController.h"

#include <memory>

class LikeViewController;

class LikeViewControllerDelegate {
public:
    virtual ~LikeViewControllerDelegate() = default;
    // The panel has slid out after Back; the delegate removes its view and drops it.
    virtual void likeViewControllerDidFinish(LikeViewController& panel) = 0;
};

// The panel that invites the user to recommend the application: the
// delegate lays its view over the main view, its body slides down from
// above the screen while the rest darkens, and each of its four buttons
// hands one request to the share manager (mail a friend, rate in the store,
// like on Facebook, tweet). Back slides the body up again and only then
// tells the delegate. The panel does no sharing work itself.
class LikeViewController : public ui::ViewController {
public:
    static constexpr const char* kNibName = "LikeViewController";
    static constexpr double kSlideDuration = 0.3;
    // What lies under the panel is dimmed this much while it is shown.
    static constexpr float kDimmedBackgroundAlpha = 0.6f;

    // Registers the interface (once) before loading it.
    LikeViewController();

    std::shared_ptr<LikeViewControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<LikeViewControllerDelegate> delegate) { delegate_ = std::move(delegate); }
    // The panel body that slides in and out (spelled as the interface names it).
    ui::View* movebleView() const { return movebleView_.get(); }
    void setMovebleView(std::shared_ptr<ui::View> view) { movebleView_ = std::move(view); }

    void viewDidLoad() override;

    void mailReccomendClick();
    void appStoreRateClick();
    void buttonFacebookTouch();
    void twitterLikeClick();
    void backButtonClick();

private:
    std::weak_ptr<LikeViewControllerDelegate> delegate_;
    std::shared_ptr<ui::View> movebleView_;
};
