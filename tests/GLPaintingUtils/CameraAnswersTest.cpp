#include "GLPaintingViewController/Utils/ServiceUtils.h"

#include "FakeVideoDevice.h"

#include <gtest/gtest.h>

#include <linux/videodev2.h>

TEST(CameraAnswers, AWebcamIsAFrontCameraThatRecordsNoMovies)
{
    services_test::ScopedFakeVideoDevice fake;
    EXPECT_FALSE(ServiceUtils::isIPhone4()) << "no camera";
    EXPECT_FALSE(ServiceUtils::is3GS());

    fake->addNode("/dev/video1", services_test::FakeVideoDevice::Node{"Metadata", 0});
    EXPECT_FALSE(ServiceUtils::isIPhone4()) << "a node that captures nothing is no camera";

    fake->addNode("/dev/video0", services_test::FakeVideoDevice::Node{"Webcam", V4L2_PIX_FMT_MJPEG});
    EXPECT_TRUE(ServiceUtils::isIPhone4());
    EXPECT_FALSE(ServiceUtils::is3GS()) << "stills only";
}
