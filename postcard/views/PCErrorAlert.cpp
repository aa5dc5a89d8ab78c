#include "postcard/views/PCErrorAlert.h"

#include "uikit/AlertView.h"

std::string PCErrorFailureReason(const fnd::Error& error)
{
    const fnd::Value& reason = error.userInfo[fnd::Error::kLocalizedFailureReasonKey];
    return reason.isString() ? reason.string() : std::string();
}

void PCShowErrorAlert(const fnd::Error& error, std::weak_ptr<ui::AlertViewDelegate> delegate)
{
    PCShowAlert(error.localizedDescription(), PCErrorFailureReason(error), std::move(delegate));
}

void PCShowAlert(const std::string& title, const std::string& message, std::weak_ptr<ui::AlertViewDelegate> delegate)
{
    ui::AlertView::create(title, message, std::move(delegate), "OK")->show();
}

void PCShowCorrectionsAlert(const std::vector<std::string>& corrections)
{
    if (corrections.empty())
        return;
    std::string message = corrections.size() > 1 ? "- " : "";
    message += corrections[0];
    for (size_t i = 1; i < corrections.size(); ++i)
        message += "\n- " + corrections[i];
    auto alert = ui::AlertView::create("Correction(s) Needed", message, {}, "OK");
    if (corrections.size() > 1)
        alert->setMessageAlignment(ui::TextAlignment::Left);
    alert->show();
}
