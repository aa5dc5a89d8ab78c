#include "KestrovaViewController/KestrovaAppDelegate.h"
#include "KestrovaViewController/KestrovaMainInterface.h"
#include "NewsManager/NewsManager.h"
#include "facebook/core/VTFacebookAppID.h"
#include "webclient_ui/WCAuthenticationDialog.h"

#include "foundation/MemoryTuning.h"
#include "foundation/ProcessEnvironment.h"
#include "services/DesktopServices.h"
#include "uikit/ApplicationMain.h"

#include <string>
#include <vector>

// The process entry: the application with its main interface (delegate,
// window and main screen). `--headless PATH` renders the first screen into a
// PNG file instead of opening a window.
int main(int argc, char** argv)
{
    fnd::prepareEnvironmentForThreads();
    fnd::keepPictureSizedBlocksForReuse();
    // In a window the editor shares the desktop's clipboard and browser.
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (auto options = ui::parseFrontEndOptions(args); options && options->kind == ui::FrontEndOptions::Kind::Window)
        svc::installDesktopServices();
    // The start-up news fetch asks the banner's manager (nothing is fetched until "news_host" is set).
    NewsFeedSource::setShared(&NewsManager::sharedNewsManager());
    // A web service's request that meets a password challenge asks the user.
    WCAuthenticationDialog::installAsRequestDialog();
    // A browser sign-in comes back as "fb<application id>://authorize#...".
    auto facebookScheme = []() -> std::vector<std::string> {
        const std::string appID = kFacebookAppID();
        if (appID.empty())
            return {};
        return {"fb" + appID};
    };
    const int status = ui::ApplicationMain(
        argc, argv, [] { return loadMainWindow(); }, facebookScheme);
    // The window has gone; a picture or text copied in the editor stays on
    // the clipboard where the desktop runs a clipboard manager to keep it.
    svc::handOverDesktopClipboard();
    return status;
}
