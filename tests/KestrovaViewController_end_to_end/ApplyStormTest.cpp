// Applies given up as soon as they start, two hundred times: every round
// cancels a worker (the preview's render or the apply's run, running or
// already finished with its end queued) and starts the next, which is where
// the main thread and the worker meet. The screen must come out of it as it
// went in, with no worker left.

#include "MainScreenTest.h"

#include "ImageEditorViewController/FilterPreviewVC.h"

#include "foundation/RunLoop.h"

#include <dirent.h>
#include <fstream>
#include <stdexcept>

namespace {

using kestrova_test::MainScreenTest;

// The threads of this process with the effect worker's name: the workers,
// and the engine's helper threads that a worker started (they inherit it).
int threadsNamedPostProcess()
{
    int count = 0;
    DIR* tasks = opendir("/proc/self/task");
    if (!tasks)
        return -1;
    while (const dirent* task = readdir(tasks)) {
        std::ifstream comm(std::string("/proc/self/task/") + task->d_name + "/comm");
        std::string name;
        if (std::getline(comm, name) && name == "PostProcess")
            ++count;
    }
    closedir(tasks);
    return count;
}

ui::Button& overlayCancelButton(KestrovaViewController& c)
{
    for (const auto& child : c.progress_alert()->subviews()[0]->subviews())
        if (auto* button = dynamic_cast<ui::Button*>(child.get()))
            return *button;
    throw std::logic_error("the progress overlay has no cancel button");
}

class ApplyStormTest : public MainScreenTest {};

TEST_F(ApplyStormTest, TwoHundredCancelledAppliesLeaveTheScreenAsItWasAndNoWorker)
{
    auto c = showMainScreen();
    loadPhoto(*c, 480, 320);
    const std::vector<uint8_t> before = c->selected_image()->bitmap()->pixels(gfx::AlphaInfo::PremultipliedFirst);
    const auto historyBefore = CustomPresetsManager::sharedCustomPresetsManager().maxIndexKeyOfUsedEffect();
    // A quick effect, then one that computes long enough to be caught in
    // the middle of its run.
    const std::shared_ptr<PostProcess> effects[] = {c->get_pp_with_name("Invert Image"),
                                                    c->get_pp_with_name("Explosion")};
    // The engine's helper threads stay for the process and only grow in
    // number: previews and full runs of the same effects on the same image
    // first give it every helper the storm's runs can want, so that any
    // thread of the name beyond this count is a worker left behind.
    for (const auto& effect : effects) {
        PostProcessCatalogue::run(effect, c->selected_image(), true);
        PostProcessCatalogue::run(effect, c->selected_image(), false);
        PostProcess::global_clean();
    }
    const int helpers = threadsNamedPostProcess();
    c->on_selected_pp(effects[0]);

    for (int round = 0; round < 200; ++round) {
        ASSERT_TRUE(c->filter_preview_vc()) << "round " << round;
        if (round == 100)
            c->reloadPreviewWithPP(effects[1]);
        // The apply comes while the preview renders, or after it has shown.
        if (round % 4 == 3) {
            ASSERT_TRUE(fnd::RunLoop::main().runUntil(
                [&] {
                    driver.runUntilIdle();
                    return c->filter_preview_vc()->havePreview();
                },
                30));
        }
        c->on_filter_preview_apply(*c->filter_preview_vc());
        // No turn of the loop in between: whatever the worker did, the cancel
        // comes first. Half the time it is a tap on the overlay's button, a
        // click of its own: the clock moves past the multi-click interval
        // (without a turn), or the window would take it for the rest of a
        // double click on the overlay the last cancel closed.
        if (round % 2 == 0) {
            driver.clock().advance(ui::Window::kMultiTapInterval + 0.01);
            driver.tap(driver.centerOf(overlayCancelButton(*c)));
        } else
            c->cancelProgressButtonEvent(nullptr);
        if (round % 3 == 0)
            driver.runUntilIdle();
    }

    // The last cancel rendered the preview again; once it has shown, no
    // worker is left and nothing of the applies remains.
    ASSERT_TRUE(fnd::RunLoop::main().runUntil(
        [&] {
            driver.runUntilIdle();
            return c->filter_preview_vc()->havePreview() && threadsNamedPostProcess() == helpers;
        },
        30))
        << threadsNamedPostProcess() - helpers << " effect workers left";
    EXPECT_EQ(c->tool(), KestrovaViewController::kToolPreview);
    EXPECT_EQ(c->selected_image()->bitmap()->pixels(gfx::AlphaInfo::PremultipliedFirst), before);
    EXPECT_FALSE(snapshotExists(1));
    EXPECT_EQ(CustomPresetsManager::sharedCustomPresetsManager().maxIndexKeyOfUsedEffect(), historyBefore);
}

}  // namespace
