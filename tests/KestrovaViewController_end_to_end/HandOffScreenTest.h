#pragma once

#include "MainScreenTest.h"

#include "ImageEditorViewController/FilterPreviewVC.h"

#include "services/PrintInteractionController.h"
#include "services/PrintPanelViewController.h"

#include "uikit/Button.h"

#include <string_view>

namespace kestrova_test {

// The main screen with a loaded photo and an effect's preview open on it:
// where the hand-offs that apply an open preview first start from; and the
// print panel, the hand-off to a printer, as the user works it.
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

    static std::shared_ptr<svc::PrintInteractionController> printer()
    {
        return svc::PrintInteractionController::sharedPrintController();
    }
    // The print panel is up and has asked for the printers.
    bool waitForPrinters()
    {
        return waitFor([] { return printer()->printPanel() && printer()->printPanel()->printersKnown(); });
    }
    // Taps the panel's own Print button (the toolbar has one of that title too).
    bool tapPanelPrint()
    {
        ui::View* button = nullptr;
        for (ui::View* v : driver.findAll([](const ui::View& view) {
                 auto* b = dynamic_cast<const ui::Button*>(&view);
                 return b && b->currentTitle() == svc::PrintPanelViewController::kPrintTitle;
             }))
            if (v->window() && printer()->printPanel() && v->isDescendantOfView(printer()->printPanel()->view().get()))
                button = v;
        if (!button)
            return false;
        driver.tap(button);
        settle();
        return true;
    }
};

}  // namespace kestrova_test
