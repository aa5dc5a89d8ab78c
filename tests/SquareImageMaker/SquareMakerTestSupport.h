#pragma once

#include "SquareImageMaker/SquareImageMakerController.h"
#include "SquareImageMaker/SquareImageMakerControllerDelegate.h"

#include "support/ScreenTest.h"

#include "foundation/UserDefaults.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace square_maker_test {

// A w x h photo (scale 1, upright) whose pixels tell where they are: red and
// green the column and row modulo 256, blue which 256-block they fall in.
inline gfx::ImageRef photo(int w, int h)
{
    std::vector<uint8_t> bytes(size_t(w) * size_t(h) * 4);
    uint8_t* p = bytes.data();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x, p += 4) {
            p[0] = 255;
            p[1] = uint8_t(x);
            p[2] = uint8_t(y);
            p[3] = uint8_t((x >> 8) | (y >> 8) << 4);
        }
    return gfx::Image::make(gfx::Bitmap::create(w, h, gfx::AlphaInfo::PremultipliedFirst, std::move(bytes)).value());
}

// What the square maker told its delegate. It answers no waiting view.
class RecordingDelegate : public SquareImageMakerControllerDelegate {
public:
    void squareImageMakerControllerDidFinish(SquareImageMakerController& /*controller*/) override { ++cancels; }
    void squareImageMakerControllerDidFinish(SquareImageMakerController& /*controller*/,
                                             const gfx::ImageRef& originalImage,
                                             const gfx::ImageRef& croppedImage) override
    {
        ++oks;
        original = originalImage;
        cropped = croppedImage;
    }

    int cancels = 0;
    int oks = 0;
    gfx::ImageRef original;
    gfx::ImageRef cropped;
};

// The same, with the main screen's full-screen waiting view.
class WaitingDelegate : public RecordingDelegate {
public:
    ui::ViewRef waiting_view() override { return waiting; }
    ui::ViewRef waiting = std::make_shared<ui::View>(ui::Rect(0, 0, 1024, 768));
};

class SquareMakerTest : public testing_support::ScreenTest {
protected:
    void SetUp() override { fnd::UserDefaults::standard().removeObjectForKey(kSqareImageMakerControllerShowSquare); }

    // The square maker on screen with the photo, opening in crop mode unless
    // told otherwise, reporting to `delegate`.
    std::shared_ptr<SquareImageMakerController> open(gfx::ImageRef picture, bool cropMode = true)
    {
        if (cropMode)
            fnd::UserDefaults::standard().setBool(true, kSqareImageMakerControllerShowSquare);
        auto controller = std::make_shared<SquareImageMakerController>(std::move(picture));
        controller->setDelegate(delegate);
        return show(controller);
    }

    // Taps OK and turns the loop, where the report comes.
    void pressOK()
    {
        driver.tap(viewTitled("OK"));
        driver.runUntilIdle();
    }

    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
};

}  // namespace square_maker_test
