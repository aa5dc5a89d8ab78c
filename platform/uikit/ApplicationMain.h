#pragma once

#include "uikit/ApplicationDelegate.h"

#include "foundation/ApplicationName.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ui {

// How the process shows its user interface.
struct FrontEndOptions {
    enum class Kind { Window, Headless, Help, URLSchemes };
    Kind kind = Kind::Window;
    // Headless: where the rendered frame goes (a PNG file).
    std::string outputPath;
    // Headless: virtual seconds to let start-up animations finish before the frame is taken.
    double settleSeconds = 5;
    // Window: quit by itself after this many real seconds (0: when closed).
    double quitAfterSeconds = 0;
    std::string windowTitle{fnd::kApplicationName};
    // Window: a URL given from outside (a positional argument with a scheme),
    // for the running instance or, when none runs, for this one once launched.
    std::string url;
};

// Reads the command line: `--headless PATH` renders one frame to PATH and
// exits; `--quit-after SECONDS` bounds a window session; `--help` (or `-h`)
// asks for the usage; `--url-schemes` for the URL schemes the application
// answers; one argument with a URL scheme is a URL to open. Answers an error
// message for anything else.
fnd::Result<FrontEndOptions> parseFrontEndOptions(const std::vector<std::string>& args);
// What the command line takes, for `program` (the name it was started by).
std::string frontEndUsage(const std::string& program);

using DelegateFactory = std::function<std::shared_ptr<ApplicationDelegate>()>;
// URL schemes the application answers beside those its bundle declares,
// asked when they are needed (they may come from the settings).
using URLSchemesSource = std::function<std::vector<std::string>()>;

// The process entry: makes the delegate, launches the application and runs
// the chosen front end until it ends. Returns the process exit status: 0 for
// `--help` (the usage on standard output), 2 for a bad command line (the
// problem and the usage on standard error).
//
// In a window it is the one instance that takes URLs from outside: a URL
// argument goes to the instance already listening (the process then exits 0
// without a window), else this one listens, registers the schemes it answers
// and opens its own URL once launched.
int ApplicationMain(int argc, char** argv, const DelegateFactory& makeDelegate,
                    const URLSchemesSource& extraURLSchemes = {});

// The two front ends; both run the application on the main run loop. The
// window front end opens its window and sets the screen's scale for it, then
// calls `beforeLaunch` (where the delegate that makes the views is set).
int runHeadless(const FrontEndOptions& options);
int runWindow(const FrontEndOptions& options, const std::function<void()>& beforeLaunch = {});
// Brings the window front end's window to the front (nothing without one):
// a URL from outside is the user's next step there.
void raiseWindow();

}  // namespace ui
