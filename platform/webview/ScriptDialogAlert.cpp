#include "webview/ScriptDialogAlert.h"

#include <utility>

namespace ui {

ScriptDialogAlert::ScriptDialogAlert(WebKitScriptDialog* dialog, std::function<void(ScriptDialogAlert&)> closed)
    : dialog_(webkit_script_dialog_ref(dialog)), closed_(std::move(closed))
{
}

ScriptDialogAlert::~ScriptDialogAlert()
{
    closed_ = nullptr;  // its owner is letting it go already
    close();
    if (alert_ && alert_->isVisible())
        alert_->dismissWithClickedButtonIndex(alert_->cancelButtonIndex(), false);
}

bool ScriptDialogAlert::shows(WebKitScriptDialog* dialog)
{
    const auto type = webkit_script_dialog_get_dialog_type(dialog);
    return type == WEBKIT_SCRIPT_DIALOG_ALERT || type == WEBKIT_SCRIPT_DIALOG_CONFIRM;
}

void ScriptDialogAlert::show()
{
    const bool confirm = webkit_script_dialog_get_dialog_type(dialog_) == WEBKIT_SCRIPT_DIALOG_CONFIRM;
    const char* message = webkit_script_dialog_get_message(dialog_);
    alert_ = AlertView::create({}, message ? message : "", weak_from_this(), confirm ? "Cancel" : "OK",
                               confirm ? std::vector<std::string>{"OK"} : std::vector<std::string>{});
    alert_->show();
}

void ScriptDialogAlert::alertViewClickedButtonAtIndex(AlertView& alert, int buttonIndex)
{
    if (dialog_ && webkit_script_dialog_get_dialog_type(dialog_) == WEBKIT_SCRIPT_DIALOG_CONFIRM)
        webkit_script_dialog_confirm_set_confirmed(dialog_, buttonIndex != alert.cancelButtonIndex());
    close();
}

void ScriptDialogAlert::close()
{
    if (!dialog_)
        return;
    webkit_script_dialog_close(dialog_);
    webkit_script_dialog_unref(dialog_);
    dialog_ = nullptr;
    if (auto closed = std::exchange(closed_, nullptr))
        closed(*this);
}

}  // namespace ui
