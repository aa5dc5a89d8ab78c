#pragma once

#include "postcard/screens/PCScreenRegistry.h"
#include "postcard/views/PCLoadingView.h"

#include "uikit/AlertView.h"
#include "uikit/HeadlessDriver.h"
#include "uikit/TextField.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace postcard_test {

// How the screen tests drive a window: a fixture takes this as a second base
// next to its service fixture and puts its screen in `driver`'s window.
class ScreenDriving {
protected:
    // Runs what is due, ends the animations and lays the window out (a table
    // makes its cells then).
    void settle()
    {
        driver.runUntilIdle();
        driver.finishAnimations();
        driver.window().layoutIfNeeded();
    }

    // Types `text` into `field` in place of what it holds, as the user does,
    // and leaves it, so that the screen's end-of-editing answers run.
    static void typeInto(ui::TextField& field, const std::string& text)
    {
        ASSERT_TRUE(field.becomeFirstResponder()) << "the field takes no typing";
        field.setText("");
        field.insertText(text);
        field.resignFirstResponder();
    }

    // The texts of the alert on screen; empty when there is none.
    static std::string alertTitle()
    {
        auto* alert = ui::AlertView::visibleAlert();
        return alert ? alert->title() : std::string();
    }
    static std::string alertMessage()
    {
        auto* alert = ui::AlertView::visibleAlert();
        return alert ? alert->message() : std::string();
    }
    // Both in one line, for a failure message; "(no alert)" when there is none.
    static std::string alertText()
    {
        auto* alert = ui::AlertView::visibleAlert();
        return alert ? alert->title() + " / " + alert->message() : std::string("(no alert)");
    }

    // The waiting overlay laid over `host`, if one is.
    static PCLoadingView* overlayIn(const ui::View& host)
    {
        for (const auto& view : host.subviews())
            if (auto* overlay = dynamic_cast<PCLoadingView*>(view.get()))
                return overlay;
        return nullptr;
    }

    // Registers a plain screen titled `title` under the router's `name`, in
    // place of the real one, so a flow can be followed up to that screen;
    // `made` hears what each was made with. Remove it with an empty maker.
    static void registerStandIn(const std::string& name, const std::string& title,
                                std::function<void(const PCScreenArguments&)> made = {})
    {
        PCScreenRegistry::registerMaker(name, [title, made](const PCScreenArguments& arguments) {
            if (made)
                made(arguments);
            auto standIn = std::make_shared<ui::ViewController>();
            standIn->setTitle(title);
            return standIn;
        });
    }

    ui::HeadlessDriver driver;
};

}  // namespace postcard_test
