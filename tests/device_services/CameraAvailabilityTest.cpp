#include "FakeVideoDevice.h"

#include "services/CaptureDevice.h"
#include "services/ImagePickerController.h"

#include "support/SettingsFile.h"

#include <gtest/gtest.h>

#include <linux/videodev2.h>

namespace {

using svc::ImagePickerController;
using Source = ImagePickerController::SourceType;
using Camera = ImagePickerController::CameraDevice;

struct Answers {
    bool camera;
    bool front;
    bool rear;
    bool library;
    bool album;
    std::vector<std::string> cameraMediaTypes;
};

Answers askThePicker()
{
    return {ImagePickerController::isSourceTypeAvailable(Source::Camera),
            ImagePickerController::isCameraDeviceAvailable(Camera::Front),
            ImagePickerController::isCameraDeviceAvailable(Camera::Rear),
            ImagePickerController::isSourceTypeAvailable(Source::PhotoLibrary),
            ImagePickerController::isSourceTypeAvailable(Source::SavedPhotosAlbum),
            ImagePickerController::availableMediaTypesForSourceType(Source::Camera)};
}

TEST(CameraAvailabilityTest, TheClassAnswersFollowTheCaptureDevicesPresent)
{
    using Node = services_test::FakeVideoDevice::Node;
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, Node>> nodes;
        std::string settings;
        bool camera;
    };
    const Case cases[] = {
        {"no device", {}, "", false},
        {"only a metadata node", {{"/dev/video1", Node{"Meta", 0}}}, "", false},
        {"a webcam", {{"/dev/video0", Node{"Cam", V4L2_PIX_FMT_MJPEG}}}, "", true},
        {"the setting names a node that is no capture device",
         {{"/dev/video0", Node{"Cam", V4L2_PIX_FMT_MJPEG}}, {"/dev/video1", Node{"Meta", 0}}},
         "camera_device = /dev/video1\n",
         false},
        {"the setting names the second webcam",
         {{"/dev/video0", Node{"Cam", V4L2_PIX_FMT_MJPEG}}, {"/dev/video2", Node{"Other", V4L2_PIX_FMT_YUYV}}},
         "camera_device = /dev/video2\n",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        services_test::ScopedFakeVideoDevice fake;
        for (const auto& [path, node] : c.nodes)
            fake->addNode(path, node);
        testing_support::writeSettingsFile(c.settings);

        Answers answers = askThePicker();
        EXPECT_EQ(answers.camera, c.camera);
        EXPECT_EQ(answers.front, c.camera) << "a webcam faces its user";
        EXPECT_FALSE(answers.rear);
        EXPECT_TRUE(answers.library);
        EXPECT_TRUE(answers.album);
        EXPECT_EQ(answers.cameraMediaTypes,
                  c.camera ? std::vector<std::string>{"public.image"} : std::vector<std::string>{});
        EXPECT_EQ(fake->openCount(), 0) << "every node asked is closed again";
    }
    testing_support::writeSettingsFile("");
}

TEST(CameraAvailabilityTest, TheChosenDeviceCarriesItsCardName)
{
    services_test::ScopedFakeVideoDevice fake;
    fake->addNode("/dev/video0", {"HD Webcam C270", V4L2_PIX_FMT_MJPEG});
    fake->addNode("/dev/video1", {"Meta", 0});
    auto devices = svc::captureDevices(*fake);
    ASSERT_EQ(devices.size(), 1u);
    EXPECT_EQ(devices[0].path, "/dev/video0");
    EXPECT_EQ(devices[0].cardName, "HD Webcam C270");
}

TEST(CameraAvailabilityTest, ThePickerKeepsItsOrientationAndItsSettings)
{
    auto picker = std::make_shared<ImagePickerController>();
    EXPECT_FALSE(picker->shouldAutorotate());
    EXPECT_EQ(int(picker->preferredInterfaceOrientationForPresentation()), 1);
    picker->setAllowsEditing(true);
    picker->setCameraDevice(Camera::Front);
    EXPECT_TRUE(picker->allowsEditing());
    EXPECT_EQ(picker->cameraDevice(), Camera::Front);
}

}  // namespace
