#pragma once

#include "uikit/HeadlessDriver.h"
#include "uikit/ViewController.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace testing_support {

// The base of a screen's tests: a headless key window of the screen's size on
// a manual clock (`driver`), and the few steps every screen test takes. A step
// that cannot find what it looks for fails the test with what was missing.
//
//   class OptionsScreenTest : public testing_support::ScreenTest {};
//   TEST_F(OptionsScreenTest, ResetAsksFirst)
//   {
//       auto options = show(std::make_shared<OptionsViewController>());
//       tapTitled("Reset");
//       EXPECT_TRUE(driver.visibleAlert());
//   }
class ScreenTest : public ::testing::Test {
protected:
    // Makes `controller` the window's root and lets its first appearance
    // finish (layout, animations, timers that fall due meanwhile).
    template <class Controller>
    std::shared_ptr<Controller> show(std::shared_ptr<Controller> controller)
    {
        driver.setRootViewController(controller);
        settle();
        return controller;
    }

    // Runs what is due now and lets running animations end.
    void settle();

    // The visible button of that title or label of that text; null, and the
    // test failed, when there is none.
    ui::View* viewTitled(const std::string& title);

    // Taps the visible button or label of that title and settles; false, and
    // the test failed, when there is none.
    bool tapTitled(const std::string& title);

    // The window as it looks now. With KESTROVA_SCREENSHOTS set to a folder,
    // also written there as "<suite>.<test>[-<name>].png", to look at.
    gfx::ImageRef screenshot(const std::string& name = "");

    ui::HeadlessDriver driver;
};

}  // namespace testing_support
