#include "uikit/ApplicationMain.h"

#include "uikit/Application.h"
#include "uikit/HeadlessDriver.h"

#include "foundation/Log.h"

#include <cstdio>

namespace ui {

// Launches the application on a manual clock, lets start-up work and
// animations settle, and writes what the key window shows as a PNG file.
int runHeadless(const FrontEndOptions& options)
{
    Application& app = Application::sharedApplication();
    auto delegate = app.delegate();
    int status = 0;
    {
        HeadlessDriver driver;
        app.setDelegate(delegate);  // the driver starts from a clean application
        if (!app.launch()) {
            std::fprintf(stderr, "the application did not finish launching\n");
            status = 1;
        } else if (!app.keyWindow()) {
            std::fprintf(stderr, "the application shows no window\n");
            status = 1;
        } else {
            driver.finishAnimations(options.settleSeconds);
            auto saved = driver.saveScreenshot(options.outputPath);
            if (!saved) {
                std::fprintf(stderr, "%s\n", saved.error().localizedDescription().c_str());
                status = 1;
            }
        }
        app.terminate();
    }
    return status;
}

}  // namespace ui
