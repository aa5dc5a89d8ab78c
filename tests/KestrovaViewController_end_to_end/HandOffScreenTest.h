#pragma once

#include "MainScreenTest.h"

#include "ImageEditorViewController/FilterPreviewVC.h"

#include <string_view>

namespace kestrova_test {

// The main screen with a loaded photo and an effect's preview open on it:
// where the hand-offs that apply an open preview first start from.
class HandOffScreenTest : public MainScreenTest {
protected:
    std::shared_ptr<KestrovaViewController> screenPreviewing(std::string_view effect, int width, int height)
    {
        auto controller = showMainScreen();
        loadPhoto(*controller, width, height);
        controller->on_selected_pp(controller->get_pp_with_name(effect));
        EXPECT_TRUE(waitForPreview(*controller)) << effect;
        return controller;
    }
};

}  // namespace kestrova_test
