#include "postcard/PCErrorAlert.h"

#include "uikit/AlertView.h"

void PCShowErrorAlert(const fnd::Error& error, std::weak_ptr<ui::AlertViewDelegate> delegate)
{
    const fnd::Value& reason = error.userInfo[fnd::Error::kLocalizedFailureReasonKey];
    ui::AlertView::create(error.localizedDescription(), reason.isString() ? reason.string() : std::string(),
                          std::move(delegate), "OK")
        ->show();
}
