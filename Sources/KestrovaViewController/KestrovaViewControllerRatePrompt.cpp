// The question, asked once at the eighth count of starts and returns, whether
// the user would review the application in the store.

#include "KestrovaViewController/KestrovaViewController.h"

#include "ShareManager/Network/Network.h"
#include "ShareManager/VTShareManager.h"

#include "uikit/Application.h"

#include "foundation/ApplicationName.h"
#include "foundation/Log.h"
#include "foundation/RunLoop.h"
#include "foundation/Settings.h"
#include "foundation/UserDefaults.h"

namespace {

constexpr int64_t kRunsBeforeThePrompt = 7;
enum RatePromptButton : int { kRateButton = 0, kRemindLaterButton = 1, kDismissButton = 2 };

}  // namespace

bool KestrovaViewController::show_ask_to_users()
{
    fnd::UserDefaults& defaults = fnd::UserDefaults::standard();
    int64_t runs = defaults.integerForKey(kNumRunsKey);
    bool shown = false;
    if (runs == kRunsBeforeThePrompt) {
        // Offline the question waits for the next count.
        if (!Network::connectedToNetwork())
            return false;
        const std::string name(fnd::kApplicationName);
        m_av_ask_to_users =
            ui::AlertView::create("Thank you for using " + name + "!",
                                  "Dear friend! We would really appreciate if you could write your review about " +
                                      name + " on App Store. Your feedback is very important to us!",
                                  weakSelf<ui::AlertViewDelegate>(), "Rate " + name, {"Remind Me Later", "Dismiss"});
        // Shown on the next turn: at set-up the screen's own view is not in
        // the window yet and would otherwise land on top of the question.
        fnd::RunLoop::main().post([alert = m_av_ask_to_users] { alert->show(); });
        runs = kRunsBeforeThePrompt + 1;
        shown = true;
    } else {
        ++runs;
    }
    defaults.setInteger(runs, kNumRunsKey);
    defaults.synchronize();
    return shown;
}

void KestrovaViewController::setDormantAlert(DormantAlert kind, std::shared_ptr<ui::AlertView> alert)
{
    m_dormant_alerts[size_t(kind)] = std::move(alert);
}

void KestrovaViewController::alertViewClickedButtonAtIndex(ui::AlertView& alert, int buttonIndex)
{
    for (size_t kind = 0; kind < m_dormant_alerts.size(); ++kind) {
        if (&alert != m_dormant_alerts[kind].get())
            continue;
        m_dormant_alerts[kind] = nullptr;
        if (buttonIndex == alert.cancelButtonIndex())
            return;
        switch (DormantAlert(kind)) {
        case DormantAlert::RestoreState: restore_state(); break;
        case DormantAlert::ExitToMenu: go_to_main_menu(); break;
        case DormantAlert::Information: break;
        }
        return;
    }
    if (&alert != m_av_ask_to_users.get())
        return;
    switch (buttonIndex) {
    case kRateButton: rate_app(); break;
    case kRemindLaterButton: reset_num_runs(); break;
    default: break;
    }
    m_av_ask_to_users = nullptr;
    // The set-up left the last session for after the question; without it
    // the counters would read 0 and the next photo would reset a history
    // that still holds the user's work.
    if (!m_selected_image) {
        load_undo_values();
        restoreLastSession();
    }
    show_start_menu();
}

void KestrovaViewController::rate_app()
{
    const std::string page = fnd::Settings::shared().string(kVTShareManagerStorePageURLSetting);
    if (page.empty()) {
        fnd::log("the store page is not configured (setting store_page_url)");
        return;
    }
    if (!ui::Application::sharedApplication().openURL(page))
        fnd::log("the store page could not be opened: " + page);
}

void KestrovaViewController::reset_num_runs()
{
    fnd::UserDefaults& defaults = fnd::UserDefaults::standard();
    defaults.setInteger(0, kNumRunsKey);
    defaults.synchronize();
}

// Reinstalls the photo of the current snapshot without writing a new one.
void KestrovaViewController::restore_state()
{
    load_undo_values();
    restoreLastSession();
}
