#pragma once

// What the main screen's benchmarks share: a private home for the run and
// the main screen shown in a headless window.

#include "KestrovaViewController/KestrovaMainInterface.h"
#include "KestrovaViewController/KestrovaViewController.h"
#include "OptionsViewController/OptionsKeys.h"

#include "uikit/HeadlessDriver.h"

#include "foundation/MemoryTuning.h"
#include "foundation/UserDefaults.h"

#include <cstdlib>
#include <memory>
#include <string>

namespace main_screen_bench {

// A folder of its own under /tmp made the home, before anything asks for a
// folder, with the preview quality a first launch sets (the square maker
// stays off, so that a picked photo goes straight to the screen); and
// picture-sized blocks kept for reuse, as the editor keeps them.
inline std::string makeBenchHome(const std::string& name)
{
    fnd::keepPictureSizedBlocksForReuse();
    std::string pattern = "/tmp/kestrova-" + name + "-bench-XXXXXX";
    const char* made = mkdtemp(pattern.data());
    const std::string path = made ? made : "/tmp";
    setenv("KESTROVA_HOME", path.c_str(), 1);
    fnd::UserDefaults::standard().setInteger(1, OptionsViewControllerPreviewOptionQualityKey);
    return path;
}

// The main screen, shown and settled.
struct MainScreen {
    ui::HeadlessDriver driver;
    std::shared_ptr<KestrovaViewController> controller;

    MainScreen()
    {
        registerKestrovaInterfaces();
        controller = std::make_shared<KestrovaViewController>();
        driver.setRootViewController(controller);
        driver.finishAnimations();
    }
};

}  // namespace main_screen_bench
