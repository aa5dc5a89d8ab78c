// A camera shot (from the fake webcam) gets the configured position as GPS
// metadata when the user allows it.

#include "MainScreenTest.h"

#include "device_services/FakeVideoDevice.h"  // the device services tests' fake webcam

#include "ShareManager/VTShareManager.h"

#include "services/CameraViewController.h"

#include "foundation/RunLoop.h"

#include <linux/videodev2.h>

namespace {

using kestrova_test::MainScreenTest;
using kestrova_test::photo;

constexpr const char* kNode = "/dev/video0";

class CameraLocationTest : public MainScreenTest {
protected:
    // Takes one photo with the camera picker; answers the metadata the share
    // manager was given.
    fnd::Value takePhoto(KestrovaViewController& controller)
    {
        controller.takePhotoButtonTouch();
        settle();
        auto* camera = dynamic_cast<svc::CameraViewController*>(controller.picker()->topViewController());
        EXPECT_TRUE(camera) << "the camera picker is up";
        if (!camera)
            return {};
        fake->pushFrame(kNode, *photo(64, 48)->jpegRepresentation(0.9f));
        EXPECT_TRUE(fnd::RunLoop::main().runUntil([&] { return camera->hasFrame(); }, 10));
        EXPECT_TRUE(tapTitled("Take Photo"));
        settle();
        EXPECT_TRUE(controller.selected_image()) << "the shot became the working image";
        return VTShareManager::defaultManager()->metadataForCurrentImage();
    }

    // One shot with these settings and option; answers its metadata.
    fnd::Value shotWith(const std::string& settings, bool allowed)
    {
        fake->addNode(kNode, {"HD Webcam", V4L2_PIX_FMT_MJPEG, 64, 48});
        testing_support::writeSettingsFile(settings);
        defaults().setBool(allowed, OptionsViewControllerSaveImageLocationKey);
        auto controller = showMainScreen();
        EXPECT_FALSE(controller->takePhotoButton()->isHidden()) << "a webcam shows the camera button";
        const fnd::Value metadata = takePhoto(*controller);
        EXPECT_EQ(metadata["{TIFF}"]["Model"].string(), "HD Webcam");
        EXPECT_FALSE(metadata.contains("Orientation"));
        EXPECT_FALSE(metadata["{TIFF}"].contains("Orientation"));
        return metadata;
    }

    services_test::ScopedFakeVideoDevice fake;
};

constexpr const char* kPositionKnown = "location_enabled = true\nlocation_latitude = 48.5\nlocation_longitude = 9.25\n";

TEST_F(CameraLocationTest, AShotGetsTheConfiguredPosition)
{
    const fnd::Value metadata = shotWith(kPositionKnown, true);
    ASSERT_TRUE(metadata.contains("{GPS}"));
    EXPECT_DOUBLE_EQ(metadata["{GPS}"]["Latitude"].doubleValue(), 48.5);
    EXPECT_DOUBLE_EQ(metadata["{GPS}"]["Longitude"].doubleValue(), 9.25);
}

TEST_F(CameraLocationTest, WithTheOptionOffAShotHasNoPosition)
{
    EXPECT_FALSE(shotWith(kPositionKnown, false).contains("{GPS}"));
}

TEST_F(CameraLocationTest, WithoutAPositionAShotHasNone)
{
    EXPECT_FALSE(shotWith("location_enabled = false\n", true).contains("{GPS}"));
}

}  // namespace
