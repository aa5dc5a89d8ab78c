#pragma once

#include "NumericKeyboard/VTNumericKeyboardWithControlsViewControllerDelegate.h"
#include "NumericKeyboard/VTViewsGridView.h"

#include "uikit/Button.h"
#include "uikit/ImageView.h"
#include "uikit/Label.h"
#include "uikit/ViewController.h"

#include "foundation/Timer.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

// The digit keypad with which the user types a new width and height in
// pixels: two fields (the selected one is active and shows a blinking
// cursor), a lock that keeps the current size's proportions, and the
// device's largest side as the limit of both. Type 0 resizes the image (a
// bottom panel with the lock); type 1 sets the crop size (over the screen,
// sliding up).
class VTNumericKeyboardWithControlsViewController : public ui::ViewController {
public:
    static constexpr std::string_view kInterfaceName = "NumericalKeyboardWithFields";
    static constexpr std::string_view kHidingAnimation = "VTNumericKeyboardWithControlsHiding";
    static constexpr int kResizeType = 0;
    static constexpr int kCropSizeType = 1;
    // Key numbers: 1-9 the digits, 10 the digit 0, 11 backspace.
    static constexpr int kZeroKey = 10;
    static constexpr int kBackspaceKey = 11;

    explicit VTNumericKeyboardWithControlsViewController(int numericKeyboardType = kResizeType);
    ~VTNumericKeyboardWithControlsViewController() override;

    void viewDidLoad() override;

    // ---- actions
    void timerBlinkCursorFired();
    void virtualKeyboardKeyTouched(ui::Control* pressedKey);
    void onNewWidthPressed(ui::Control* sender);
    void onNewHeightPressed(ui::Control* sender);
    void onLockResolutionPressed(ui::Control* sender);
    void onOkPressed(ui::Control* sender);
    void onCancelPressed(ui::Control* sender);

    // The two values, -1 for an empty field.
    ui::Size getSizeInFields() const;
    // Fills the fields and the current-size label from the delegate's size.
    void setCurrentResolutionToControls();
    // Fades the backdrop and slides the panel down; the delegate hears
    // didHideKeyboard when that ends.
    void hideKeyboardAnimated();
    // Typed digits go to the active field at its caret as the key of that
    // digit would, Backspace as the backspace key and Delete the digit after
    // the caret; Left and Right move the caret, Home and Up to the start,
    // End and Down to the end; Return is OK, Escape Cancel (the delegate's
    // cancel, also for the resize panel without the button), Tab goes to the
    // other field. The keypad takes the keyboard while it is shown.
    bool canBecomeFirstResponder() const override { return true; }
    bool keyDown(const ui::KeyPress& key) override;
    void insertText(const std::string& text) override;
    // The largest side the device edits.
    static int get_max_image_size();
    // Enables the digit keys while the active value (and the side the lock
    // derives from it) stays below the maximum, backspace while there is
    // something to delete.
    void setStateForTheKeyboard();
    // OK needs both values above 9 and a size other than the current one.
    void updateStateForOkCancelButtons();
    void setSizeInTheFields(ui::Size size);
    // Refills the fields from the current size and makes the width active.
    void loadSettings();

    // ---- outlets and state
    const std::shared_ptr<VTViewsGridView>& KeyboardArrayControl() const { return KeyboardArrayControl_; }
    void setKeyboardArrayControl(std::shared_ptr<VTViewsGridView> grid) { KeyboardArrayControl_ = std::move(grid); }
    ui::ViewRef m_background() const { return m_background_.lock(); }
    void setM_background(const ui::ViewRef& view) { m_background_ = view; }
    ui::ViewRef m_toolbar() const { return m_toolbar_.lock(); }
    void setM_toolbar(const ui::ViewRef& view) { m_toolbar_ = view; }
    const std::shared_ptr<ui::Label>& labelBeforePreviousResolution() const { return labelBeforePreviousResolution_; }
    void setLabelBeforePreviousResolution(std::shared_ptr<ui::Label> label)
    {
        labelBeforePreviousResolution_ = std::move(label);
    }
    const std::shared_ptr<ui::Label>& labelPreviousResolution() const { return labelPreviousResolution_; }
    void setLabelPreviousResolution(std::shared_ptr<ui::Label> label) { labelPreviousResolution_ = std::move(label); }
    const std::shared_ptr<ui::Button>& theNewWidth() const { return theNewWidth_; }
    void setTheNewWidth(std::shared_ptr<ui::Button> button) { theNewWidth_ = std::move(button); }
    const std::shared_ptr<ui::Button>& theNewHeight() const { return theNewHeight_; }
    void setTheNewHeight(std::shared_ptr<ui::Button> button) { theNewHeight_ = std::move(button); }
    const std::shared_ptr<ui::Button>& LockResolutionButton() const { return LockResolutionButton_; }
    void setLockResolutionButton(std::shared_ptr<ui::Button> button) { LockResolutionButton_ = std::move(button); }
    const std::shared_ptr<ui::Button>& okButton() const { return okButton_; }
    void setOkButton(std::shared_ptr<ui::Button> button) { okButton_ = std::move(button); }
    const std::shared_ptr<ui::Button>& cancelButton() const { return cancelButton_; }
    void setCancelButton(std::shared_ptr<ui::Button> button) { cancelButton_ = std::move(button); }
    const std::shared_ptr<ui::ImageView>& lockImageView() const { return lockImageView_; }
    void setLockImageView(std::shared_ptr<ui::ImageView> view) { lockImageView_ = std::move(view); }
    std::shared_ptr<VTNumericKeyboardWithControlsViewControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<VTNumericKeyboardWithControlsViewControllerDelegate> delegate)
    {
        delegate_ = std::move(delegate);
    }
    int numericKeyboardType() const { return numericKeyboardType_; }
    void setNumericKeyboardType(int type) { numericKeyboardType_ = type; }
    // The key button of a key number (1-11), once the view is loaded.
    std::shared_ptr<ui::Button> key(int number) const;

private:
    // The selected field (width first), or null.
    ui::Button* activeField() const;
    ui::Button* otherField(const ui::Button* field) const;
    bool isLocked() const { return LockResolutionButton_ && LockResolutionButton_->isSelected(); }
    // The delegate's current size, zero without a delegate.
    ui::Size currentSize();
    // Sets the field the lock derives from `field`'s value, clamped to the
    // maximum; nothing while the current size has no proportions.
    void followLock(const ui::Button& field, long long value);
    void activate(ui::Button* field);
    void buildKeys();
    // Presses a key as a touch would, when it is enabled; false otherwise.
    // The keys act at the caret of the active field.
    bool pressKey(int number);
    bool deleteAfterCaret();
    // The caret's place among the digits (past the last one at most).
    size_t caretIn(const std::string& digits) const;
    void moveCaret(size_t position);
    // Opens the half-second animation the panel slides in.
    static void beginSlide(const std::string& name);
    void hideDidStop(const std::string& animationID, bool finished, void* context);

    std::shared_ptr<VTViewsGridView> KeyboardArrayControl_;
    std::map<int, std::shared_ptr<ui::Button>> keys_;
    std::weak_ptr<ui::View> m_background_;  // in the view tree, which owns it
    std::weak_ptr<ui::View> m_toolbar_;
    std::shared_ptr<ui::Label> labelBeforePreviousResolution_;
    std::shared_ptr<ui::Label> labelPreviousResolution_;
    std::shared_ptr<ui::Button> theNewWidth_;
    std::shared_ptr<ui::Button> theNewHeight_;
    std::shared_ptr<ui::Button> LockResolutionButton_;
    std::shared_ptr<ui::Button> okButton_;
    std::shared_ptr<ui::Button> cancelButton_;
    std::shared_ptr<ui::ImageView> lockImageView_;
    std::shared_ptr<fnd::Timer> cursorTimer_;
    std::weak_ptr<VTNumericKeyboardWithControlsViewControllerDelegate> delegate_;
    int numericKeyboardType_ = kResizeType;
    // Digits before the caret in the active field; npos: after the last.
    size_t caret_ = std::string::npos;
};
