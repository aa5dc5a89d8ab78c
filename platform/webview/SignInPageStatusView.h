#pragma once

#include "uikit/ActivityIndicatorView.h"
#include "uikit/Label.h"
#include "uikit/View.h"

#include "foundation/Error.h"

#include <memory>
#include <string>

namespace ui {

// What a web service's sign-in page shows over its web view while the page
// is not there: a spinner and "Loading the <service> sign-in page..." while
// a load runs, and, when the page cannot be loaded, a message naming the
// service, with one log line giving the page's host, path (nothing secret)
// and cause. The screen around it keeps its Cancel above it.
class SignInPageStatusView : public View {
public:
    SignInPageStatusView(const Rect& frame, std::string service);

    // The error's cause as a log says it: its text without the address (whose
    // query carries the sign-in's tokens and keys), its domain and code.
    static std::string pageFailureCause(const fnd::Error& error);

    void showLoading();
    // The page is there: this view hides.
    void showPage();
    // For a page failure: says so and logs it; answers whether it did. A load
    // the application ended itself (isLoadEndedByTheApplication: stopped,
    // replaced, or the sign-in's own callback refused) changes nothing.
    bool showFailure(const fnd::Error& error);

    bool isShowingFailure() const { return showingFailure_; }
    const std::string& service() const { return service_; }
    Label& messageLabel() const { return *message_; }
    ActivityIndicatorView& spinner() const { return *spinner_; }

    void layoutSubviews() override;

private:
    const std::string service_;
    std::shared_ptr<ActivityIndicatorView> spinner_;
    std::shared_ptr<Label> message_;
    bool showingFailure_ = false;
};

}  // namespace ui
