#pragma once

#include "ShareManager/PhotoAppLink/PALAppInfo.h"
#include "ShareManager/PhotoAppLink/PALMoreAppsController.h"

#include "uikit/Button.h"
#include "uikit/ImageView.h"
#include "uikit/Label.h"
#include "uikit/PageControl.h"
#include "uikit/ScrollView.h"
#include "uikit/ViewController.h"

#include "graphics/Image.h"

#include "foundation/ObservationToken.h"

#include <memory>
#include <string>
#include <vector>

class PALSendToController;

// What the send-to screen tells its owner; every message is optional and
// each default does what the screen does when nobody answers.
class PALSendToControllerDelegate {
public:
    virtual ~PALSendToControllerDelegate() = default;
    // An icon was tapped while the screen has no image.
    virtual gfx::ImageRef imageForSendToController(PALSendToController& /*controller*/) { return nullptr; }
    // A sharing action added by the owner was chosen.
    virtual void photoAppLinkImage(const gfx::ImageRef& /*image*/, int /*identifier*/) {}
    // Before a hand-off; false stops it.
    virtual bool sendToControlerWillSendImage(PALSendToController& /*controller*/, const gfx::ImageRef& /*image*/,
                                              const PALAppInfo& /*app*/)
    {
        return true;
    }
    virtual void sendToControlerDidSendToApp(PALSendToController& /*controller*/, const PALAppInfo& /*app*/) {}
    // The screen wants to close; a delegate answering closes it.
    virtual bool respondsToFinishedWithSendToController() const { return false; }
    virtual void finishedWithSendToController(PALSendToController& /*controller*/, bool /*leavingApp*/) {}
    // Cancel; a delegate answering closes the screen.
    virtual bool respondsToCanceledSendToController() const { return false; }
    virtual void canceledSendToController(PALSendToController& /*controller*/) {}
};

// The partner applications installed here (and any sharing actions its owner
// added, first) as a paged grid of icons; a tap closes the screen and, once
// it has gone, hands the image over. Must be inside a navigation controller.
class PALSendToController : public ui::ViewController,
                            public ui::ScrollViewDelegate,
                            public PALMoreAppsControllerDelegate {
public:
    static constexpr ui::Float kPopoverWidth = 320;
    static constexpr ui::Float kPopoverHeight = 400;
    static constexpr const char* kNoAppsText = "No other program that can\ntake this photo is installed";

    PALSendToController();
    ~PALSendToController() override;

    const gfx::ImageRef& image() const { return image_; }
    void setImage(gfx::ImageRef image) { image_ = std::move(image); }
    std::shared_ptr<PALSendToControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<PALSendToControllerDelegate> delegate) { delegate_ = std::move(delegate); }

    ui::ScrollView* iconsScrollView() const { return iconsScrollView_.get(); }
    ui::ImageView* scrollViewBackgroundView() const { return scrollViewBackgroundView_.get(); }
    ui::PageControl* iconsPageControl() const { return iconsPageControl_.get(); }
    ui::View* moreAppsContainer() const { return moreAppsContainer_.get(); }
    ui::Button* moreAppsButton() const { return moreAppsButton_.get(); }
    ui::Label* moreAppsLabel() const { return moreAppsLabel_.get(); }
    int chosenOption() const { return chosenOption_; }
    bool addedKVOObserver() const { return addedFrameObserver_; }

    // An action of the owner's, before the partners; a missing title or icon
    // is refused (logged).
    void addSharingActionWithTitle(const std::string& title, gfx::ImageRef icon, int identifier);
    size_t sharingActionCount() const { return sharingActions_.size(); }

    void pageChanged(ui::Control* sender);
    void moreApps(ui::Control* sender);
    void buttonClicked(ui::Control* sender);
    void cancel();
    void dismissWithLeavingApp(bool leaving);
    void setupScrollViewContent();
    void addButtonWithTitle(const std::string& title, const gfx::ImageRef& icon, int position);
    void addNoAppsAvailableLabel();
    void fixIconsLayoutAnimated(double duration);
    bool isPresentedModally() const;
    // Relays the grid out in 0.3 s, keeping the page where it still exists.
    void didRotateFromInterfaceOrientation();
    // Rebuilds the grid from the manager's list as it is now.
    void applicationDidBecomeActive();

    bool respondsToFinishedWithMoreAppsController() const override { return true; }
    void finishedWithMoreAppsController(PALMoreAppsController& controller, bool leavingApp) override;
    void scrollViewDidEndDecelerating(ui::ScrollView& scrollView) override;

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    bool shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation) const override { return true; }
    unsigned supportedInterfaceOrientations() const override { return ui::InterfaceOrientationMaskAll; }

    // The icon cells in grid order, and the no-apps label when shown.
    const std::vector<ui::ViewRef>& iconCells() const { return iconCells_; }
    ui::Label* noAppsLabel() const { return noAppsLabel_.get(); }

private:
    struct SharingAction {
        std::string title;
        gfx::ImageRef icon;
        int identifier;
    };
    void stopObservingFrame();
    void handOff();

    std::weak_ptr<PALSendToControllerDelegate> delegate_;
    gfx::ImageRef image_;
    std::shared_ptr<ui::ScrollView> iconsScrollView_;
    std::shared_ptr<ui::ImageView> scrollViewBackgroundView_;
    std::shared_ptr<ui::PageControl> iconsPageControl_;
    std::shared_ptr<ui::View> moreAppsContainer_;
    std::shared_ptr<ui::Button> moreAppsButton_;
    std::shared_ptr<ui::Label> moreAppsLabel_;
    std::vector<SharingAction> sharingActions_;
    std::vector<ui::ViewRef> iconCells_;
    std::shared_ptr<ui::Label> noAppsLabel_;
    int chosenOption_ = -1;
    bool addedFrameObserver_ = false;
    fnd::ObservationToken becomeActiveObservation_;  // last: its block uses the members above
};
