#pragma once

#include "ShareManager/VTShareManager.h"

#include "support/ScreenTest.h"

#include "uikit/AlertView.h"
#include "uikit/Application.h"
#include "uikit/ApplicationDelegate.h"

#include "graphics/Bitmap.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace share_test {

// The application's delegate as the editor's: its window is the key window.
class WindowDelegate : public ui::ApplicationDelegate {
public:
    explicit WindowDelegate(std::shared_ptr<ui::Window> window) : window_(std::move(window)) {}
    std::shared_ptr<ui::Window> window() const override { return window_; }

private:
    std::shared_ptr<ui::Window> window_;
};

// A screen test over the shared share manager, with an application delegate
// whose window is the driver's; the manager's form and waiting alert of a
// case do not reach the next.
class ShareScreenTest : public testing_support::ScreenTest {
protected:
    void SetUp() override
    {
        root = show(std::make_shared<ui::ViewController>());
        for (const auto& window : ui::Application::sharedApplication().windows())
            if (window.get() == &driver.window())
                ui::Application::sharedApplication().setDelegate(std::make_shared<WindowDelegate>(window));
    }
    void TearDown() override
    {
        if (auto form = manager->imageServicePreUploadingViewController())
            manager->imageServicePreUploadingViewControllerDidFinish(*form);
        manager->hideWaitingAlert();
        ui::AlertView::dismissAllWithoutCallbacks();
    }

    static gfx::ImageRef picture(int width, int height)
    {
        std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4, 0x80);
        return gfx::Image::make(*gfx::Bitmap::create(width, height, gfx::AlphaInfo::NoneSkipFirst, std::move(pixels)));
    }

    std::shared_ptr<VTShareManager> manager = VTShareManager::defaultManager();
    std::shared_ptr<ui::ViewController> root;
};

}  // namespace share_test
