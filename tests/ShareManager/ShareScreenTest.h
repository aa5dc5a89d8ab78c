#pragma once

#include "ShareManager/VTShareManager.h"

#include "support/ScreenTest.h"

#include "uikit/AlertView.h"
#include "uikit/Application.h"
#include "uikit/ApplicationDelegate.h"
#include "uikit/TextField.h"

#include "graphics/Bitmap.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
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

    // Types the recipient into the shown mail composer's To (its top field)
    // and taps Send, as the user does; false when there is nothing to send.
    bool sendMailTo(const std::string& address) { return setMailRecipient(address) && tapTitled("Send"); }
    // Fills the composer's To field (its top field); false without a composer.
    bool setMailRecipient(const std::string& address)
    {
        auto fields =
            driver.findAll([](const ui::View& v) { return dynamic_cast<const ui::TextField*>(&v) != nullptr; });
        if (fields.empty())
            return false;
        auto* to = *std::min_element(fields.begin(), fields.end(), [](ui::View* a, ui::View* b) {
            return a->convertRectToView(a->bounds(), nullptr).minY() <
                b->convertRectToView(b->bounds(), nullptr).minY();
        });
        static_cast<ui::TextField*>(to)->setText(address);
        return true;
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
