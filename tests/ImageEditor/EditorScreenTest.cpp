#include "EditorScreenTest.h"

#include "ImageEditorViewController/ARGBBitmapContext.h"

#include "foundation/FileManager.h"

namespace editor_test {

std::array<uint8_t, 3> blockColour(int bx, int by)
{
    return {uint8_t(40 + 70 * bx), uint8_t(200 - 60 * by), uint8_t(90 + 37 * (bx + by))};
}

gfx::ImageRef photoOf(int width, int height, const std::function<std::array<uint8_t, 3>(int, int)>& colour)
{
    std::vector<uint8_t> bytes(size_t(width) * size_t(height) * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const auto rgb = colour(x, y);
            uint8_t* pixel = bytes.data() + (size_t(y) * size_t(width) + size_t(x)) * 4;
            pixel[0] = 255;
            pixel[1] = rgb[0];
            pixel[2] = rgb[1];
            pixel[3] = rgb[2];
        }
    return gfx::Image::make(
        gfx::Bitmap::create(width, height, gfx::AlphaInfo::PremultipliedFirst, std::move(bytes)).value());
}

gfx::ImageRef blockPhoto(int width, int height)
{
    return photoOf(width, height, [](int x, int y) { return blockColour(x / 256, y / 256); });
}

gfx::ImageRef flatPhoto(int width, int height, uint8_t red, uint8_t green, uint8_t blue)
{
    return photoOf(width, height, [=](int, int) { return std::array<uint8_t, 3>{red, green, blue}; });
}

std::vector<uint8_t> argbPixels(const gfx::ImageRef& image)
{
    return image->bitmap()->pixels(gfx::AlphaInfo::PremultipliedFirst);
}

void EditorScreenTest::SetUp()
{
    (void)fnd::FileManager::removeItem(ImageEditorViewController::undo_get_image_path());
    fnd::UserDefaults::standard().removeObjectForKey(ImageEditorViewController::kAutorotateCanvasKey);
    ui::Device::currentDevice().setOrientation(ui::DeviceOrientation::LandscapeRight);
}

void EditorScreenTest::TearDown()
{
    release->store(true);
    editor = nullptr;
    fnd::UserDefaults::standard().removeObjectForKey(ImageEditorViewController::kAutorotateCanvasKey);
    ui::Device::currentDevice().setOrientation(ui::DeviceOrientation::LandscapeRight);
}

std::shared_ptr<ImageEditorViewController> EditorScreenTest::open(const gfx::ImageRef& photo, gfx::Size preview_size)
{
    editor = std::make_shared<ImageEditorViewController>();
    editor->setImage_preview_size(preview_size);
    editor->setImage(photo);
    editor->setDelegate(owner);
    show(editor);
    editor->setMode(ImageEditorViewController::kModePreview);
    settle();
    return editor;
}

ImageAdjusterGamma& EditorScreenTest::gamma()
{
    auto* adjuster = dynamic_cast<ImageAdjusterGamma*>(editor->image_adjuster().get());
    EXPECT_NE(adjuster, nullptr) << "no gamma tool in mode " << editor->mode();
    return *adjuster;
}

void EditorScreenTest::releaseGammaAt(float value)
{
    gamma().sld_gamma()->setValue(value);
    gamma().on_gamma_touch_up_inside(gamma().sld_gamma().get());
}

bool EditorScreenTest::waitFor(const std::function<bool()>& condition)
{
    return fnd::RunLoop::main().runUntil(condition, 20.0);
}

void EditorScreenTest::holdRunsUntilReleased()
{
    ImageAdjuster* adjuster = editor->image_adjuster().get();
    // The adjuster joins its worker before it goes, so the pointer outlives every tile.
    adjuster->setTileMakerForTesting([adjuster, released = release](int width, int height) {
        while (!released->load() && !adjuster->need_cancel_background_thread())
            fnd::Thread::sleepFor(0.001);
        return CreateARGBBitmapContext(width, height);
    });
}

}  // namespace editor_test
