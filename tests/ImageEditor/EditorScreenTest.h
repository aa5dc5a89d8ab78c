#pragma once

#include "ImageEditorViewController/Adjusters/ImageAdjusterGamma.h"
#include "ImageEditorViewController/Editor/ImageEditorViewController.h"

#include "support/ScreenTest.h"

#include "uikit/Device.h"

#include "foundation/RunLoop.h"
#include "foundation/UserDefaults.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace editor_test {

// What the editor told its owner.
struct RecordingOwner : ImageEditorViewControllerDelegate {
    struct Done {
        gfx::ImageRef image;
        bool has_changed;
    };
    struct Save {
        gfx::ImageRef image;
        bool has_changed;
    };
    std::vector<Done> dones;
    std::vector<Save> saves;
    int cancels = 0;
    // The editor offers the album save only to an owner that hears of it.
    bool answers_save = true;

    void image_editor_view_controller_on_done(ImageEditorViewController&, const gfx::ImageRef& image,
                                              bool has_changed) override
    {
        dones.push_back({image, has_changed});
    }
    void image_editor_view_controller_on_cancel(ImageEditorViewController&) override { ++cancels; }
    void image_editor_view_controller_on_save(ImageEditorViewController&, const gfx::ImageRef& image,
                                              bool has_changed) override
    {
        saves.push_back({image, has_changed});
    }
    bool respondsToImageEditorViewControllerOnSave() const override { return answers_save; }
};

// The colour of the 256 x 256 block at (bx, by): every block its own, opaque.
std::array<uint8_t, 3> blockColour(int bx, int by);
// A photo whose pixel (x, y) has the colour colour(x, y), opaque.
gfx::ImageRef photoOf(int width, int height, const std::function<std::array<uint8_t, 3>(int, int)>& colour);
// A photo of flat 256 x 256 colour blocks (the last ones cut at the edges).
gfx::ImageRef blockPhoto(int width, int height);
// A flat photo of one opaque colour.
gfx::ImageRef flatPhoto(int width, int height, uint8_t red, uint8_t green, uint8_t blue);
// The image's pixels as A, R, G, B bytes, rows top first.
std::vector<uint8_t> argbPixels(const gfx::ImageRef& image);

// The editor on a headless screen, with a recording owner. The device is
// put back in landscape and "autorotate_canvas" removed after each test, and
// no starting image is left from an earlier test.
class EditorScreenTest : public testing_support::ScreenTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Opens the editor as its caller does (preview size, image, owner, shown)
    // and fits the photo with the first tool.
    std::shared_ptr<ImageEditorViewController> open(const gfx::ImageRef& photo,
                                                    gfx::Size preview_size = gfx::Size(1024, 768));
    // The gamma tool's adjuster of the open editor (mode 4).
    ImageAdjusterGamma& gamma();
    // Releases the gamma slider at `value`: a preview starts.
    void releaseGammaAt(float value);
    // Turns the loop (real time, for the workers) until the condition holds.
    bool waitFor(const std::function<bool()>& condition);
    // Makes the adjuster's runs wait at their first tile until `release` is
    // set, or the run is stopped.
    void holdRunsUntilReleased();

    std::shared_ptr<ImageEditorViewController> editor;
    std::shared_ptr<RecordingOwner> owner = std::make_shared<RecordingOwner>();
    // Written by the test, read by the held worker.
    std::shared_ptr<std::atomic<bool>> release = std::make_shared<std::atomic<bool>>(false);
};

}  // namespace editor_test
