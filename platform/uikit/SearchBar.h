#pragma once

#include "uikit/Button.h"
#include "uikit/TextField.h"
#include "uikit/View.h"

#include <memory>
#include <string>

namespace ui {

class SearchBar;

class SearchBarDelegate {
public:
    virtual ~SearchBarDelegate() = default;
    virtual void searchBarTextDidBeginEditing(SearchBar& /*searchBar*/) {}
    // The user typed or deleted; not called for setText.
    virtual void searchBarTextDidChange(SearchBar& /*searchBar*/, const std::string& /*searchText*/) {}
    virtual void searchBarCancelButtonClicked(SearchBar& /*searchBar*/) {}
};

// A search field across the top of a list: a rounded text field and, when
// shown, a Cancel button on its right. Typing reaches the delegate on every
// change; the button only tells the delegate, which decides what Cancel
// clears.
class SearchBar : public View {
public:
    static constexpr Float kHeight = 44;
    // Seconds of the Cancel button's animated slide in or out.
    static constexpr double kCancelButtonAnimationDuration = 0.3;

    // Made with make_shared (the field's actions hold the bar weakly).
    static std::shared_ptr<SearchBar> create(const Rect& frame);
    explicit SearchBar(const Rect& frame);

    void setDelegate(std::weak_ptr<SearchBarDelegate> delegate) { delegate_ = std::move(delegate); }
    std::shared_ptr<SearchBarDelegate> delegate() const { return delegate_.lock(); }

    const std::string& text() const { return field_->text(); }
    // Not a change: the delegate hears nothing.
    void setText(std::string text) { field_->setText(std::move(text)); }
    const std::string& placeholder() const { return field_->placeholder(); }
    void setPlaceholder(std::string placeholder) { field_->setPlaceholder(std::move(placeholder)); }

    bool showsCancelButton() const { return showsCancelButton_; }
    void setShowsCancelButton(bool show, bool animated);

    TextField& textField() const { return *field_; }
    // The Cancel button (in the bar while hidden too, at opacity 0).
    Button& cancelButton() const { return *cancelButton_; }

    // Ends editing: the field gives up the keyboard.
    bool resignFirstResponder() override { return field_->resignFirstResponder(); }
    void layoutSubviews() override;

private:
    void connectControls();
    void placeControls();

    std::weak_ptr<SearchBarDelegate> delegate_;
    std::shared_ptr<TextField> field_;
    std::shared_ptr<Button> cancelButton_;
    bool showsCancelButton_ = false;
};

}  // namespace ui
