#pragma once

// What the painter screen's tests share: a recording owner, the screen
// opened over a grey A and a red B in a headless window, and the readings of
// its mask and files.

#include "support/ScreenTest.h"

#include "PaintingTestImages.h"

#include "GLPaintingViewController/GLPaintingViewController.h"
#include "GLPaintingViewController/Shared/MaskFiles.h"
#include "GLPaintingViewController/Shared/TextureDirection.h"

#include "gles/FramebufferFunctions.h"

#include "foundation/FileManager.h"
#include "foundation/Paths.h"
#include "foundation/PropertyList.h"
#include "foundation/UserDefaults.h"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <string>
#include <vector>

namespace painter_test {

// The effect toolbar as the painter sees it: what it was told.
struct ToolbarDouble : MaskReverseReceiver {
    std::vector<std::int32_t> flagsSeen;
    void buttonReverseTouch(ui::Control* /*sender*/) override { flagsSeen.push_back(g_tex_direction); }
};

// The main screen as the painter sees it.
struct RecordingOwner : GLPaintingViewControllerDelegate {
    int fx = 0, dismiss = 0;
    std::shared_ptr<ui::View> waiting = std::make_shared<ui::View>(ui::Rect(400, 300, 120, 90));
    std::shared_ptr<ToolbarDouble> toolbar = std::make_shared<ToolbarDouble>();
    // Where the waiting view stood, and whether anything was stored, when FX came.
    ui::Rect waitingFrameAtFX;
    bool maskExistedAtFX = false;

    void glPaintingViewControllerDidPressFX(GLPaintingViewController& /*controller*/) override
    {
        ++fx;
        waitingFrameAtFX = waiting->frame();
        maskExistedAtFX = fnd::FileManager::fileExists(maskFilePath(MaskFile::CurrentMask));
    }
    void glPaintingViewControllerDidPressDismiss(GLPaintingViewController& /*controller*/) override { ++dismiss; }
    void glPaintingViewControllerDidPressDone(GLPaintingViewController& /*controller*/,
                                              const gfx::ImageRef& /*image*/) override
    {
        ADD_FAILURE() << "the painter never sends Done with an image";
    }
    ui::ViewRef waiting_view() override { return waiting; }
    std::shared_ptr<MaskReverseReceiver> m_filter_preview_vc() override { return toolbar; }
};

inline std::string undoActionsPath()
{
    return fnd::Paths::appendingPathComponent(glPaintingFolderPath(), kUndoActionsFileName);
}

inline std::string landscapeMaskPath()
{
    return fnd::Paths::appendingPathComponent(maskFolderPath(kUserMasksLandscapeFolderName), kCurrentMaskFileName);
}

// Every mask file's bytes by path (missing files absent).
inline std::map<std::string, fnd::Data> maskFileBytes()
{
    std::map<std::string, fnd::Data> files;
    for (const std::string& path : {maskFilePath(MaskFile::CurrentMask), maskFilePath(MaskFile::CurrentMaskImage),
                                    landscapeMaskPath(), maskFilePath(MaskFile::RecentMask)})
        if (auto bytes = fnd::FileManager::readFile(path))
            files[path] = *bytes;
    return files;
}

// Public, so that tables of cases can take steps on it.
class PainterScreen : public testing_support::ScreenTest {
public:
    using ScreenTest::driver;
    using ScreenTest::settle;
    using ScreenTest::tapTitled;
    using ScreenTest::viewTitled;

    void SetUp() override
    {
        g_tex_direction = 0;
        g_erase_mode = 0;
        (void)fnd::FileManager::removeItem(glPaintingFolderPath());
        auto& defaults = fnd::UserDefaults::standard();
        for (std::string_view key : {k_Painting_View_Mode, k_Need_To_Load_Undo, k_Current_Undo_Index,
                                     k_Painting_Brush_Diameter, k_Painting_Brush_Softness, k_Painting_Brush_Opacity})
            defaults.removeObjectForKey(key);
    }
    void TearDown() override
    {
        painter.reset();
        g_tex_direction = 0;
        g_erase_mode = 0;
    }

    // Opens the painter over a grey A and a red B of w x h and lets it
    // settle: faded in, any stored mask loaded. With `squareBrush`, stamps
    // are 64 x 64 texels of full coverage.
    void open(int w = 800, int h = 600, bool squareBrush = true)
    {
        painter.reset();
        driver.setRootViewController(nullptr);
        painter = GLPaintingViewController::create(
            painting_test::solid(w, h, gfx::AlphaInfo::NoneSkipLast, {100, 100, 100, 255}),
            painting_test::solid(w, h, gfx::AlphaInfo::NoneSkipLast, {255, 0, 0, 255}));
        ASSERT_TRUE(painter);
        painter->setDelegate(owner);
        if (presenter) {
            show(presenter);
            presenter->presentViewController(painter, false);
            settle();
        } else {
            show(painter);
        }
        // The first frame lays the painting view out, clearing and fitting it.
        driver.render();
        driver.advance(2);
        if (squareBrush)
            painter->paintingView()->reloadBrushWithUIImage(painting_test::squareBrush(255));
    }

    // A finger held at (x, y) of the picture (zoom 1, 800 x 600 picture).
    void dot(float x, float y)
    {
        const ui::Point at = pictureToWindow(x, y);
        driver.touchDown(at);
        driver.advance(0.2);
        driver.touchUp(at);
        driver.advance(0.1);
    }
    // A stroke across the picture's row y from x0 to x1.
    void stroke(float x0, float x1, float y)
    {
        driver.drag(pictureToWindow(x0, y), pictureToWindow(x1, y), 4);
        driver.advance(0.1);
    }
    ui::Point pictureToWindow(float x, float y) const
    {
        const ui::Rect frame = painter->paintingView()->frame();
        const float zoom = painter->paintingView()->scale();
        return ui::Point{frame.origin.x + x * zoom, frame.origin.y + y * zoom};
    }

    // The mask's coverage at (x, y) of the picture.
    uint8_t coverage(int x, int y)
    {
        (void)gles::Context::setCurrentContext(painter->paintingView()->context());
        gles::fbo().bindFramebuffer(GL_FRAMEBUFFER_OES, g_tex_mask_FrameBuffer);
        std::array<uint8_t, 4> px{};
        glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
        return px[3];
    }

    PaintingView& painting() { return *painter->paintingView(); }

    std::shared_ptr<RecordingOwner> owner = std::make_shared<RecordingOwner>();
    std::shared_ptr<GLPaintingViewController> painter;
    // When set, open presents the painter over it, as the main screen does
    // (its view then is a modal layer, which Escape closes); else the painter
    // is the window's root.
    std::shared_ptr<ui::ViewController> presenter;
};

}  // namespace painter_test
