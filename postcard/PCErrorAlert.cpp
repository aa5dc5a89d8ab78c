#include "postcard/PCErrorAlert.h"

#include "uikit/AlertView.h"

void PCShowErrorAlert(const fnd::Error& error)
{
    const fnd::Value& reason = error.userInfo[fnd::Error::kLocalizedFailureReasonKey];
    PCShowAlert(error.localizedDescription(), reason.isString() ? reason.string() : std::string());
}

void PCShowAlert(const std::string& title, const std::string& message)
{
    ui::AlertView::create(title, message, {}, "OK")->show();
}
