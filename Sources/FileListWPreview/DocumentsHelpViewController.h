#pragma once

#include "uikit/Button.h"
#include "uikit/ViewController.h"

#include <memory>
#include <string>

class DocumentsHelpViewController;

class DocumentsHelpViewControllerDelegate {
public:
    virtual ~DocumentsHelpViewControllerDelegate() = default;
    // The closing animation has ended: remove the overlay's view and drop it.
    virtual void documentsHelpViewControllerDidFinish(DocumentsHelpViewController& controller) = 0;
};

// Two pages explaining where to put photos for the Documents list. The panel
// slides down while the background darkens; "Next" and "Back" slide the
// two-page strip; "Close" slides the panel away and, once that animation has
// ended, tells the delegate.
class DocumentsHelpViewController : public ui::ViewController {
public:
    static constexpr const char* kInterfaceName = "DocumentsHelpViewController";
    static constexpr const char* kStartingAnimation = "DocumentsHelpViewControllerStartingAnimation";
    static constexpr const char* kShowNextPageAnimation = "DocumentsHelpViewControllerShowNextPageAnimation";
    static constexpr const char* kClosingAnimation = "DocumentsHelpViewControllerClosingAnimation";
    static constexpr double kAnimationDuration = 0.5;
    static constexpr ui::Float kPageWidth = 320;

    DocumentsHelpViewController();
    // A new overlay whose view covers `host`, reporting to `delegate`.
    static std::shared_ptr<DocumentsHelpViewController>
    openOver(ui::View& host, std::weak_ptr<DocumentsHelpViewControllerDelegate> delegate);

    void viewDidLoad() override;
    void nextButtonClick(ui::Control* sender);
    void backButtonClick(ui::Control* sender);
    void closeButtonClick(ui::Control* sender);

    void setDelegate(std::weak_ptr<DocumentsHelpViewControllerDelegate> delegate) { delegate_ = std::move(delegate); }

    // Outlets, set by the interface builder.
    void setMovebleView(ui::ViewRef v) { _movebleView = std::move(v); }
    void setHelpMovebleView(ui::ViewRef v) { _helpMovebleView = std::move(v); }
    void setNextButton(std::shared_ptr<ui::Button> b) { _nextButton = std::move(b); }
    void setBackButton(std::shared_ptr<ui::Button> b) { _backButton = std::move(b); }
    ui::View* movebleView() const { return _movebleView.get(); }
    ui::View* helpMovebleView() const { return _helpMovebleView.get(); }
    ui::Button* nextButton() const { return _nextButton.get(); }
    ui::Button* backButton() const { return _backButton.get(); }

private:
    void showPage(ui::Float stripX, float nextAlpha, float backAlpha);
    void animationDidStop(const std::string& animationID, bool finished, void* context);

    ui::ViewRef _movebleView;
    ui::ViewRef _helpMovebleView;
    std::shared_ptr<ui::Button> _nextButton;
    std::shared_ptr<ui::Button> _backButton;
    std::weak_ptr<DocumentsHelpViewControllerDelegate> delegate_;
};

// Registers the overlay's interface builder; later calls change nothing.
void registerDocumentsHelpViewControllerInterface();
