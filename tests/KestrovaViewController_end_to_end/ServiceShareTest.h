#pragma once

// The main screen sharing to a web service through the chooser, against the
// service's loopback fake, on an online machine. A sign-in page's callback
// takes the application's own way back: the schemes the bundle declares are
// registered as the front end registers them, and the URL reaches the
// application's delegate, which hands it to the share manager.

#include "MainScreenTest.h"

#include "ShareManager/ShareTestNetwork.h"
#include "ShareManager/UI/ImageServicePreUploadingViewController.h"
#include "ShareManager/UI/LikePreUploadingViewController.h"
#include "ShareManager/VTShareManager.h"
#include "ShareManager/twitter/VTTwitterShareManager.h"

#include "support/RealTimeWait.h"

#include "uikit/OpenURLChannel.h"

#include "foundation/Date.h"
#include "graphics/ImageCodec.h"

#include <span>
#include <string>
#include <utility>

namespace kestrova_test {

class ServiceShareTest : public MainScreenTest {
protected:
    void SetUp() override
    {
        MainScreenTest::SetUp();
        ui::Application& app = ui::Application::sharedApplication();
        driver.window();  // made, and added to the application, on first use
        auto delegate = std::make_shared<KestrovaAppDelegate>();
        for (const auto& window : app.windows())
            if (window.get() == &driver.window())
                delegate->setWindow(window);
        ASSERT_TRUE(delegate->window()) << "the driver's window is the application's";
        app.setDelegate(delegate);
        ui::registerApplicationURLSchemes(app, ui::applicationURLSchemes({}));
    }
    void TearDown() override
    {
        std::shared_ptr<VTShareManager> manager = VTShareManager::defaultManager();
        if (auto form = manager->imageServicePreUploadingViewController())
            manager->imageServicePreUploadingViewControllerDidFinish(*form);
        manager->hideWaitingAlert();
        MainScreenTest::TearDown();
    }

    // The main screen with a photo of width x height and the chooser over it.
    void shareAPhoto(int width, int height)
    {
        screen = showMainScreen();
        loadPhoto(*screen, width, height);
        ASSERT_TRUE(tapTitled("Share"));
        ASSERT_TRUE(screen->image_service_select_vc());
    }

    // With Twitter signed in: the start screen's Recommend (an earlier launch
    // shows it), then the panel's Tweet about It; the message editor, or null
    // when it did not come.
    std::shared_ptr<LikePreUploadingViewController> tweetFromRecommend(VTTwitterShareManager& twitter)
    {
        defaults().setDouble(fnd::Date::now().timeIntervalSinceReferenceDate() - 60, kFirstLoadingAppKey);
        screen = showMainScreen();
        screen->setCountOfLaunchesApp(2);
        screen->validateRecommendAndWanstMore();
        settle();
        if (!tapTitled("Recommend") || !screen->likeViewController())
            return nullptr;
        settle();
        if (!tapTitled("Tweet about It") ||
            !waitInRealTime([&] { return twitter.likePreUploadingViewController() != nullptr; }))
            return nullptr;
        return twitter.likePreUploadingViewController();
    }

    // Web pages and services answer in real time; animations run meanwhile.
    bool waitInRealTime(const std::function<bool()>& condition, double seconds = 30)
    {
        return testing_support::waitInRealTime(driver, condition, seconds);
    }

    // The caption form up, its fade-in over (a form still transparent takes
    // no touch); false when it has not come.
    bool waitForCaptionForm()
    {
        if (!waitInRealTime([] { return captionForm() && captionForm()->isViewLoaded(); }))
            return false;
        settle();
        return true;
    }

    static std::shared_ptr<ImageServicePreUploadingViewController> captionForm()
    {
        return VTShareManager::defaultManager()->imageServicePreUploadingViewController();
    }

    // The picture's size as a JPEG's header says, {0, 0} when it is none.
    static std::pair<int, int> jpegSize(const std::string& bytes)
    {
        if (!bytes.starts_with("\xFF\xD8"))
            return {0, 0};
        auto decoded = gfx::decodeImage(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
        return decoded ? std::make_pair(decoded->bitmap->width(), decoded->bitmap->height()) : std::make_pair(0, 0);
    }

    share_test::TestNetwork network;
    std::shared_ptr<KestrovaViewController> screen;
};

}  // namespace kestrova_test
