#pragma once

#include "uikit/AlertView.h"

#include <optional>

namespace ui {

class ActionSheet;

class ActionSheetDelegate {
public:
    virtual ~ActionSheetDelegate() = default;
    // actionSheet:clickedButtonAtIndex:
    virtual void actionSheetClickedButtonAtIndex(ActionSheet& /*sheet*/, int /*buttonIndex*/) {}
    virtual void actionSheetCancel(ActionSheet& /*sheet*/) {}
    virtual void actionSheetWillDismissWithButtonIndex(ActionSheet& /*sheet*/, int /*buttonIndex*/) {}
    virtual void actionSheetDidDismissWithButtonIndex(ActionSheet& /*sheet*/, int /*buttonIndex*/) {}
};

// A choice of actions, shown as the large screen shows it: a box over the
// view without a cancel button; a touch outside the box chooses the cancel
// index (-1 when there is none). The destructive button (index 0 when given)
// is red; the other buttons follow, the cancel button is last.
class ActionSheet : public AlertView {
public:
    ActionSheet(std::string title, std::weak_ptr<ActionSheetDelegate> delegate, std::string cancelButtonTitle,
                std::string destructiveButtonTitle, std::vector<std::string> otherButtonTitles);
    static std::shared_ptr<ActionSheet> create(std::string title, std::weak_ptr<ActionSheetDelegate> delegate,
                                               std::string cancelButtonTitle, std::string destructiveButtonTitle,
                                               std::vector<std::string> otherButtonTitles = {});

    int destructiveButtonIndex() const { return destructiveButtonIndex_; }
    void setSheetDelegate(std::weak_ptr<ActionSheetDelegate> d) { sheetDelegate_ = std::move(d); }
    void showInView(View* view);
    // As showInView, with the box beside `rect` (in `view`'s space): below it
    // where it fits, else above, kept inside the window. The box has no arrow.
    void showFromRect(const Rect& rect, View* view, bool animated);

    void touchesEnded(const TouchSet& touches, const Event& event) override;
    void layoutSubviews() override;
    // Escape chooses as a touch outside the box does; a list of choices has
    // no default for Return.
    bool keyDown(const KeyPress& key) override;

protected:
    void build() override;
    void notifyClicked(int index) override;
    void notifyWillPresent() override {}
    void notifyDidPresent() override {}
    void notifyWillDismiss(int index) override;
    void notifyDidDismiss(int index) override;

private:
    std::weak_ptr<ActionSheetDelegate> sheetDelegate_;
    // Where showFromRect anchors the box (window coordinates); empty: centred.
    std::optional<Rect> anchor_;
};

}  // namespace ui
