#include "FakeVideoDevice.h"
#include "LibraryFixture.h"
#include "PickerScreenTest.h"
#include "RecordingPickerDelegate.h"

#include "services/CameraViewController.h"
#include "services/CaptureDevice.h"
#include "services/ImagePickerController.h"
#include "services/WebcamCapture.h"

#include "foundation/RunLoop.h"

#include <gtest/gtest.h>

#include <linux/videodev2.h>
#include <sys/stat.h>

namespace {

using services_test::RecordingPickerDelegate;
using svc::CameraViewController;
using svc::ImagePickerController;

constexpr const char* kNode = "/dev/video0";

class CameraPickerTest : public services_test::PickerScreenTest {
protected:
    std::shared_ptr<ImagePickerController> showCamera(const std::shared_ptr<RecordingPickerDelegate>& delegate)
    {
        auto picker = std::make_shared<ImagePickerController>();
        picker->setSourceType(ImagePickerController::SourceType::Camera);
        picker->setDelegate(delegate);
        show(picker);
        return picker;
    }

    CameraViewController* camera(ImagePickerController& picker)
    {
        return dynamic_cast<CameraViewController*>(picker.topViewController());
    }

    services_test::ScopedFakeVideoDevice fake;
};

TEST_F(CameraPickerTest, TakePhotoRepliesWithTheFrameAndACamerasMetadata)
{
    fake->addNode(kNode, {"HD Webcam C270", V4L2_PIX_FMT_MJPEG, 64, 48});
    auto delegate = std::make_shared<RecordingPickerDelegate>();
    auto picker = showCamera(delegate);
    ASSERT_TRUE(camera(*picker));
    EXPECT_TRUE(picker->isNavigationBarHidden());

    fake->pushFrame(kNode, services_test::jpegOf(*services_test::solidBitmap(64, 48, 0x80c040)));
    ASSERT_TRUE(waitFor([&] { return camera(*picker)->hasFrame(); }));
    ASSERT_TRUE(tapTitled("Take Photo"));

    ASSERT_EQ(delegate->picks.size(), 1u);
    const svc::ImagePickerInfo& shot = delegate->picks[0];
    ASSERT_TRUE(shot.originalImage);
    EXPECT_EQ(shot.originalImage->pixelWidth(), 64);
    EXPECT_EQ(shot.originalImage->pixelHeight(), 48);
    EXPECT_EQ(shot.originalImage->orientation(), gfx::Orientation::Up);
    EXPECT_FALSE(shot.referenceURL);
    const fnd::Value& metadata = shot.mediaMetadata;
    EXPECT_EQ(metadata["Orientation"].integerValue(), 1);
    EXPECT_EQ(metadata["{TIFF}"]["Orientation"].integerValue(), 1);
    EXPECT_EQ(metadata["{TIFF}"]["Model"].string(), "HD Webcam C270");
    EXPECT_EQ(metadata["{TIFF}"]["DateTime"].string().size(), 19u);
    EXPECT_EQ(metadata["{Exif}"]["PixelXDimension"].integerValue(), 64);
    EXPECT_EQ(metadata["{Exif}"]["PixelYDimension"].integerValue(), 48);
    EXPECT_EQ(metadata["{Exif}"]["DateTimeOriginal"].string(), metadata["{TIFF}"]["DateTime"].string());

    picker.reset();
    driver.setRootViewController(nullptr);
    settle();
    EXPECT_EQ(fake->openCount(), 0) << "the device is given back when the camera goes";
}

TEST_F(CameraPickerTest, AYUYVWebcamStreamsToo)
{
    fake->addNode(kNode, {"Old Cam", V4L2_PIX_FMT_YUYV, 4, 2});
    auto delegate = std::make_shared<RecordingPickerDelegate>();
    auto picker = showCamera(delegate);
    // Mid grey in YUYV: Y 126, U and V 128.
    fake->pushFrame(kNode, fnd::Data{126, 128, 126, 128, 126, 128, 126, 128, 126, 128, 126, 128, 126, 128, 126, 128});
    ASSERT_TRUE(waitFor([&] { return camera(*picker)->hasFrame(); }));
    ASSERT_TRUE(tapTitled("Take Photo"));
    ASSERT_EQ(delegate->picks.size(), 1u);
    ASSERT_TRUE(delegate->picks[0].originalImage);
    EXPECT_EQ(delegate->picks[0].originalImage->pixelWidth(), 4);
    EXPECT_NEAR(delegate->picks[0].originalImage->bitmap()->row(1)[5], 128, 1);
}

TEST_F(CameraPickerTest, ADeviceThatVanishesOrIsBusyShowsItsErrorAndCancelStillAnswers)
{
    struct Case {
        const char* what;
        bool busy;
        bool unplugMidCapture;
        int64_t code;
    };
    const Case cases[] = {
        {"unplugged while streaming", false, true, svc::WebcamCapture::DisconnectedError},
        {"in use by another program", true, false, svc::WebcamCapture::BusyError},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        services_test::ScopedFakeVideoDevice device;
        device->addNode(kNode, {"Cam", V4L2_PIX_FMT_MJPEG, 64, 48, c.busy});
        auto delegate = std::make_shared<RecordingPickerDelegate>();
        auto picker = showCamera(delegate);
        CameraViewController* screen = camera(*picker);
        ASSERT_TRUE(screen);
        if (c.unplugMidCapture) {
            device->pushFrame(kNode, services_test::jpegOf(*services_test::solidBitmap(64, 48, 0x808080)));
            ASSERT_TRUE(waitFor([&] { return screen->hasFrame(); }));
            device->unplug(kNode);
        }
        ASSERT_TRUE(waitFor([&] { return !screen->errorText().empty(); }));
        EXPECT_FALSE(screen->hasFrame());
        EXPECT_NE(driver.findByTitle(screen->errorText()), nullptr) << "the error is on screen";
        EXPECT_EQ(device->openCount(), 0) << "a failed device is given back at once";

        EXPECT_TRUE(tapTitled("Take Photo"));  // disabled: nothing happens
        EXPECT_TRUE(delegate->picks.empty());
        ASSERT_TRUE(tapTitled("Cancel"));
        EXPECT_EQ(delegate->cancels, 1);
        driver.setRootViewController(nullptr);
        settle();
    }
}

TEST_F(CameraPickerTest, WithoutADeviceTheScreenSaysSoAndTriesAgainWhenShownAgain)
{
    auto delegate = std::make_shared<RecordingPickerDelegate>();
    auto picker = showCamera(delegate);
    EXPECT_EQ(camera(*picker)->errorText(), "No camera is connected.");
    ASSERT_TRUE(tapTitled("Cancel"));
    EXPECT_EQ(delegate->cancels, 1);

    // Plugged in before the picker comes back.
    driver.setRootViewController(nullptr);
    settle();
    fake->addNode(kNode, {"Cam", V4L2_PIX_FMT_MJPEG, 64, 48});
    show(picker);
    EXPECT_EQ(camera(*picker)->errorText(), "");
    fake->pushFrame(kNode, services_test::jpegOf(*services_test::solidBitmap(64, 48, 0x808080)));
    EXPECT_TRUE(waitFor([&] { return camera(*picker)->hasFrame(); }));
}

TEST(RealWebcamTest, ARealWebcamGivesAFrame)
{
    struct stat info {};
    if (stat("/dev/video0", &info) != 0)
        GTEST_SKIP() << "no /dev/video0 on this machine; the fake device covers the camera";
    auto io = svc::VideoDeviceIO::shared();
    auto device = svc::preferredCaptureDevice(*io);
    if (!device)
        GTEST_SKIP() << "/dev/video0 exists but no node is a usable video capture device";
    gfx::BitmapRef frame;
    std::optional<fnd::Error> failure;
    auto capture = svc::WebcamCapture::start(
        io, *device, [&](gfx::BitmapRef f) { frame = std::move(f); }, [&](const fnd::Error& e) { failure = e; });
    if (!capture && capture.error().code == svc::WebcamCapture::BusyError)
        GTEST_SKIP() << capture.error().localizedDescription();
    ASSERT_TRUE(capture.ok()) << capture.error().localizedDescription();
    ASSERT_TRUE(fnd::RunLoop::main().runUntil([&] { return frame || failure; }, 10));
    ASSERT_FALSE(failure) << failure->localizedDescription();
    EXPECT_GT(frame->width(), 0);
}

}  // namespace
