#pragma once

#include "uikit/AlertView.h"

#include <functional>
#include <memory>
#include <wpe/webkit.h>

namespace ui {

// A page's alert() or confirm() shown as an alert: "OK" alone, or "Cancel"
// and "OK". The page waits until a button is pressed (or this goes, which
// answers as Cancel would).
class ScriptDialogAlert : public AlertViewDelegate, public std::enable_shared_from_this<ScriptDialogAlert> {
public:
    // Keeps a reference to the dialog; `closed` runs once it has been answered.
    ScriptDialogAlert(WebKitScriptDialog* dialog, std::function<void(ScriptDialogAlert&)> closed);
    ~ScriptDialogAlert() override;
    ScriptDialogAlert(const ScriptDialogAlert&) = delete;
    ScriptDialogAlert& operator=(const ScriptDialogAlert&) = delete;

    // Whether WebKit's dialog is one this shows (alert or confirm).
    static bool shows(WebKitScriptDialog* dialog);
    void show();

    void alertViewClickedButtonAtIndex(AlertView& alert, int buttonIndex) override;

private:
    void close();

    WebKitScriptDialog* dialog_;
    std::function<void(ScriptDialogAlert&)> closed_;
    std::shared_ptr<AlertView> alert_;
};

}  // namespace ui
