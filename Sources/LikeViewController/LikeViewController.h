#pragma once

#include "uikit/ViewController.h"

#include <memory>
#include <string_view>

class LikeViewController;

class LikeViewControllerDelegate {
public:
    virtual ~LikeViewControllerDelegate() = default;
    // The panel has slid out after Back; the delegate removes its view and drops it.
    virtual void likeViewControllerDidFinish(LikeViewController& panel) = 0;
};

// The panel that invites the user to rate the application: the delegate
// adds its view over the main view, the panel slides itself in from the
// right, its store button opens the store page (setting `store_page_url`),
// and Back slides it out before telling the delegate.
class LikeViewController : public ui::ViewController {
public:
    static constexpr const char* kNibName = "LikeViewController";
    static constexpr std::string_view kStorePageSetting = "store_page_url";
    static constexpr ui::Float kPanelWidth = 320;
    static constexpr double kSlideDuration = 0.3;

    LikeViewController();

    std::shared_ptr<LikeViewControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<LikeViewControllerDelegate> delegate) { delegate_ = std::move(delegate); }

    void onStoreTouched();
    void onBackTouched();
    // Its view was put over the main view.
    void slideIn();

private:
    std::weak_ptr<LikeViewControllerDelegate> delegate_;
    bool leaving_ = false;
};
