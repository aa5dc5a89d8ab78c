// Sharing to Flickr from the main screen: the sign-in page, the caption form
// and the upload behind its progress, against the loopback fake.

#include "ServiceShareTest.h"

#include "ImageServiceSelectViewController/ImageServiceSelectViewController.h"
#include "ShareManager/flickr/VTFlickrShareManager.h"

#include "support/loopback/FlickrFakeService.h"

#include "uikit/Button.h"
#include "uikit/ProgressView.h"

#include <functional>
#include <string>
#include <vector>

namespace {

using testing_support::FlickrFakeService;

class FlickrShareEndToEndTest : public kestrova_test::ServiceShareTest {
protected:
    // Notes every press of a button in the view's tree by its title.
    void recordPresses(ui::View& view)
    {
        if (auto* button = dynamic_cast<ui::Button*>(&view)) {
            std::string name = button->currentTitle().empty() ? button->accessibilityLabel() : button->currentTitle();
            button->addAction([this, name](ui::Control*, const ui::Event*) { presses.push_back(name); },
                              ui::ControlEventTouchUpInside);
        }
        for (const ui::ViewRef& sub : view.subviews())
            recordPresses(*sub);
    }
    std::vector<std::string> presses;
};

// One https page: the service's sign-in page.
TEST_F(FlickrShareEndToEndTest, SignInThenUploadBehindItsProgress)
{
    const auto service = FlickrFakeService::start();
    service->setCallback("kestrova-flickr://auth?frob=good");
    shareAPhoto(1200, 800);

    ASSERT_TRUE(tapTitled("Flickr"));
    ASSERT_TRUE(waitForCaptionForm()) << service->log();
    EXPECT_EQ(VTShareManager::defaultManager()->flickrShareManager()->flickrUserName(), FlickrFakeService::kUserName);
    // The fake holds the upload titled "slow" until released.
    captionForm()->descriptionTextField()->setText("slow");
    ASSERT_TRUE(tapTitled("Upload"));

    std::shared_ptr<VTShareManager> manager = VTShareManager::defaultManager();
    ASSERT_TRUE(waitInRealTime([&] { return service->isHoldingAReply(); })) << service->log();
    ASSERT_TRUE(manager->hasWaitingAlert());
    EXPECT_EQ(manager->waitingAlert()->title(), "Uploading...");
    ASSERT_TRUE(manager->waitingAlertUploadProgressView());
    EXPECT_FALSE(manager->waitingAlertUploadProgressView()->isHidden()) << "Flickr's upload shows its progress";
    EXPECT_FALSE(manager->waitingAlertBytesSentLabel()->isHidden());
    service->releaseReplies();

    ASSERT_TRUE(waitInRealTime([&] { return alertMessage() == "Image uploaded to Flickr"; })) << alertMessage() << "\n"
                                                                                              << service->log();
    EXPECT_FALSE(manager->hasWaitingAlert());
    EXPECT_NE(service->uploadBody().find("\xFF\xD8"), std::string::npos) << "a JPEG was uploaded";
}

// A quick double click on a button that closes the caption form: the first
// click closes it, the second lands where a chooser button lies beneath and
// must press nothing there.
TEST_F(FlickrShareEndToEndTest, ADoubleClickOnTheCaptionFormsCancelOrLogOutPressesNothingOnTheChooser)
{
    const auto service = FlickrFakeService::start();
    service->setCallback("kestrova-flickr://auth?frob=good");
    shareAPhoto(1200, 800);
    ui::View& chooser = *screen->image_service_select_vc()->view();
    recordPresses(chooser);
    for (const char* button : {"Cancel", "Log Out"}) {
        SCOPED_TRACE(button);
        presses.clear();
        ASSERT_TRUE(tapTitled("Flickr"));
        ASSERT_TRUE(waitForCaptionForm()) << service->log();
        auto form = captionForm();
        recordPresses(*form->view());
        const ui::View* control = driver.findByTitle(button);
        ASSERT_TRUE(control);
        const ui::Point p = driver.centerOf(*control);
        ui::View* under = nullptr;
        for (ui::View* v : driver.findAll([&](const ui::View& v) { return dynamic_cast<const ui::Button*>(&v); }))
            if (v->isDescendantOfView(&chooser) && v->convertRectToView(v->bounds(), nullptr).contains(p))
                under = v;
        EXPECT_TRUE(under) << "a chooser button lies under the form's " << button;
        presses.clear();
        driver.tap(p);
        driver.advance(0.1);
        driver.tap(p);
        settle();
        EXPECT_FALSE(captionForm());
        EXPECT_EQ(presses, std::vector<std::string>{button});
        EXPECT_FALSE(screen->image_service_select_vc()->presentedViewController()) << "nothing opened";
        EXPECT_TRUE(screen->image_service_select_vc()->view()->window()) << "the chooser stays";
    }
}

}  // namespace
