// The painting view's mask files and undo steps on llvmpipe: raw masks byte
// for byte, the JPEG copy, the orientation folders, the recent copy, the
// loader's refusal of files that are not this picture's mask, and undo,
// redo and the restore over real step files.

#include "support/GLTestSupport.h"
#include "support/LogCapture.h"

#include "PaintingTestImages.h"

#include "GLPaintingViewController/PaintingView.h"
#include "GLPaintingViewController/Shared/MaskFiles.h"
#include "GLPaintingViewController/Shared/TextureDirection.h"

#include "foundation/FileManager.h"
#include "foundation/Paths.h"
#include "foundation/UserDefaults.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>

namespace {

using fnd::FileManager;

std::string inMaskFolder(std::string_view folder, std::string_view name)
{
    return fnd::Paths::appendingPathComponent(maskFolderPath(folder), name);
}

fnd::Data fileBytes(const std::string& path)
{
    auto bytes = FileManager::readFile(path);
    EXPECT_TRUE(bytes.ok()) << path;
    return bytes.ok() ? *bytes : fnd::Data{};
}

// R, G, B, A of pixel (x, y) of a raw mask `width` pixels wide.
std::array<uint8_t, 4> rawPixel(const fnd::Data& raw, int width, int x, int y)
{
    const size_t i = (size_t(y) * size_t(width) + size_t(x)) * 4;
    return {raw[i], raw[i + 1], raw[i + 2], raw[i + 3]};
}

class MaskFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_tex_direction = 0;
        g_erase_mode = 0;
        (void)FileManager::removeItem(glPaintingFolderPath());
    }
    void TearDown() override { g_tex_direction = 0; }

    // A grey A and a red B of w x h, laid out, with a square brush of alpha a.
    std::shared_ptr<PaintingView> makeView(int w, int h, uint8_t a = 77)
    {
        auto view = PaintingView::create(ui::Rect(0, 0, 10, 10),
                                         painting_test::solid(w, h, gfx::AlphaInfo::NoneSkipLast, {100, 100, 100, 255}),
                                         painting_test::solid(w, h, gfx::AlphaInfo::NoneSkipLast, {255, 0, 0, 255}));
        EXPECT_TRUE(view);
        if (view) {
            view->layoutSubviews();
            view->reloadBrushWithUIImage(painting_test::squareBrush(a));
        }
        return view;
    }

    // A dot at (x, y), y down from the picture's top: 64 x 64 texels from
    // (x - 32, y - 32).
    static void dot(PaintingView& view, float x, float y)
    {
        const float up = float(view.bounds().size.height) - y;
        view.BeginLinesRender();
        view.renderLineFromPoint({x, up}, {x, up});
        view.EndLinesRender();
    }

    // The mask's coverage at (x, y), y down from the picture's top.
    static uint8_t coverage(PaintingView& view, int x, int y)
    {
        (void)gles::Context::setCurrentContext(view.context());
        gles::fbo().bindFramebuffer(GL_FRAMEBUFFER_OES, g_tex_mask_FrameBuffer);
        std::array<uint8_t, 4> px{};
        glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
        return px[3];
    }
};

TEST_F(MaskFiles, ALandscapeMaskIsStoredRawByteForByteWithItsJPEGCopyAndTheStretchedCompanion)
{
    auto view = makeView(800, 600);
    dot(*view, 100, 100);
    ASSERT_TRUE(view->saveMaskToPath(maskFilePath(MaskFile::CurrentMask)).ok());

    const fnd::Data raw = fileBytes(inMaskFolder(kUserMasksLandscapeFolderName, kCurrentMaskFileName));
    ASSERT_EQ(raw.size(), 4194304u);
    EXPECT_EQ(rawPixel(raw, 1024, 100, 100), (std::array<uint8_t, 4>{77, 77, 77, 255}));
    EXPECT_EQ(rawPixel(raw, 1024, 0, 0), (std::array<uint8_t, 4>{0, 0, 0, 255}));
    EXPECT_EQ(rawPixel(raw, 1024, 799, 599), (std::array<uint8_t, 4>{0, 0, 0, 255}));
    for (auto [x, y] : {std::pair{800, 0}, std::pair{0, 600}, std::pair{1023, 1023}})
        EXPECT_EQ(rawPixel(raw, 1024, x, y), (std::array<uint8_t, 4>{0, 0, 0, 0})) << x << ", " << y;

    auto& defaults = fnd::UserDefaults::standard();
    EXPECT_EQ(defaults.integerForKey(k_default_mask_width), 1024);
    EXPECT_EQ(defaults.integerForKey(k_default_mask_height), 1024);
    EXPECT_EQ(defaults.integerForKey(k_default_mask_pixel_format), 1);
    EXPECT_EQ(defaults.integerForKey(k_default_mask_size_width), 800);
    EXPECT_EQ(defaults.integerForKey(k_default_mask_size_height), 600);

    // The JPEG copy: the picture's size, grey within 2 of the raw red byte.
    const auto copy = gfx::Image::decodeFile(maskFilePath(MaskFile::CurrentMaskImage));
    ASSERT_TRUE(copy.ok());
    ASSERT_EQ((*copy)->size(), gfx::Size(800, 600));
    const auto grey = (*copy)->bitmap()->pixels(gfx::AlphaInfo::PremultipliedLast);
    int worst = 0;
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 800; ++x)
            for (int c = 0; c < 3; ++c)
                worst = std::max(worst,
                                 std::abs(int(grey[(size_t(y) * 800 + size_t(x)) * 4 + size_t(c)]) -
                                          int(rawPixel(raw, 1024, x, y)[0])));
    EXPECT_LE(worst, 2);

    // "UserMasks" holds the mask stretched to 600 x 800.
    const fnd::Data companion = fileBytes(maskFilePath(MaskFile::CurrentMask));
    ASSERT_EQ(companion.size(), 4194304u);
    EXPECT_EQ(rawPixel(companion, 1024, 599, 799)[3], 255);
    EXPECT_EQ(rawPixel(companion, 1024, 600, 10)[3], 0);
    EXPECT_EQ(rawPixel(companion, 1024, 10, 800)[3], 0);
    EXPECT_EQ(rawPixel(companion, 1024, 75, 133)[0], 77) << "the dot, stretched";
    // Nothing painted as a step: no recent copy.
    EXPECT_FALSE(FileManager::fileExists(maskFilePath(MaskFile::RecentMask)));

    // The next landscape picture loads the landscape file.
    view.reset();
    auto next = makeView(800, 600);
    ASSERT_TRUE(next->loadMaskTextureFromPath(maskFilePath(MaskFile::CurrentMask)));
    EXPECT_EQ(coverage(*next, 100, 100), 77);
    EXPECT_EQ(coverage(*next, 200, 100), 0);
}

TEST_F(MaskFiles, APortraitMaskGoesToUserMasksAndTheRecentCopyFollowsAPaintedStep)
{
    auto view = makeView(600, 800);
    dot(*view, 100, 700);
    ASSERT_TRUE(view->saveMaskToUndoWithAction(MaskUndoHistory::kMaskAction));
    ASSERT_TRUE(view->saveMaskToPath(maskFilePath(MaskFile::CurrentMask)).ok());
    const fnd::Data raw = fileBytes(maskFilePath(MaskFile::CurrentMask));
    ASSERT_EQ(raw.size(), 4194304u);
    EXPECT_EQ(rawPixel(raw, 1024, 100, 700)[0], 77);
    EXPECT_EQ(rawPixel(raw, 1024, 599, 799)[3], 255);
    EXPECT_EQ(rawPixel(raw, 1024, 600, 0)[3], 0);
    const fnd::Data companion = fileBytes(inMaskFolder(kUserMasksLandscapeFolderName, kCurrentMaskFileName));
    EXPECT_EQ(rawPixel(companion, 1024, 799, 599)[3], 255);
    EXPECT_EQ(rawPixel(companion, 1024, 10, 600)[3], 0);
    EXPECT_EQ(fileBytes(maskFilePath(MaskFile::RecentMask)), raw) << "a copy of the file written first";
    EXPECT_EQ(fnd::UserDefaults::standard().integerForKey(k_default_mask_size_height), 800);
}

TEST_F(MaskFiles, TheRawWriterRoundsUpToPowersOfTwoAndHalvesAbove2048)
{
    ASSERT_TRUE(gl_test::currentContext());
    const std::string path = inMaskFolder(kSystemMasksFolderName, "writer.msk");
    struct Case {
        int w, h;
        int rawW, rawH;
    };
    for (const Case& c : {Case{2048, 3, 2048, 4}, Case{2049, 10, 2048, 8}, Case{1, 1, 1, 1}}) {
        SCOPED_TRACE(testing::Message() << c.w << " x " << c.h);
        const auto white = painting_test::solid(c.w, c.h, gfx::AlphaInfo::PremultipliedLast, {255, 255, 255, 255});
        auto written = PaintingView::saveOriginalImage(white, path);
        ASSERT_TRUE(written.ok());
        EXPECT_EQ(written->width, c.rawW);
        EXPECT_EQ(written->height, c.rawH);
        EXPECT_EQ(written->format, 1);
        const fnd::Data raw = fileBytes(path);
        ASSERT_EQ(raw.size(), size_t(c.rawW) * size_t(c.rawH) * 4);
        EXPECT_EQ(rawPixel(raw, c.rawW, 0, 0)[3], 255);
    }
    // 2049 x 10 drawn at half scale: about 1024 x 5 in the top rows.
    auto halfScale = PaintingView::saveOriginalImage(
        painting_test::solid(2049, 10, gfx::AlphaInfo::PremultipliedLast, {255, 255, 255, 255}), path);
    ASSERT_TRUE(halfScale.ok());
    const fnd::Data raw = fileBytes(path);
    EXPECT_EQ(rawPixel(raw, 2048, 1000, 3)[3], 255);
    EXPECT_EQ(rawPixel(raw, 2048, 1100, 3)[3], 0);
    EXPECT_EQ(rawPixel(raw, 2048, 10, 6)[3], 0);

    testing_support::LogCapture log;
    EXPECT_FALSE(PaintingView::saveOriginalImage(nullptr, path + ".none").ok());
    EXPECT_TRUE(log.contains("Image is Null"));
    EXPECT_FALSE(FileManager::fileExists(path + ".none"));
}

TEST_F(MaskFiles, TheMaskWriterStoresOnlyWhatTheLoaderTakesForThePictureAndLeavesTheOldFileOtherwise)
{
    ASSERT_TRUE(gl_test::currentContext());
    const std::string path = maskFilePath(MaskFile::CurrentMask);
    const gfx::Size picture{800, 600};  // a 1024 x 1024 raw mask
    const auto mask = [](int w, int h, gfx::AlphaInfo layout) {
        return painting_test::solid(w, h, layout, {255, 255, 255, 255});
    };
    auto written = PaintingView::saveRawMask(mask(800, 600, gfx::AlphaInfo::PremultipliedLast), path, picture);
    ASSERT_TRUE(written.ok()) << written.error().localizedDescription();
    EXPECT_EQ(written->width, 1024);
    const fnd::Data stored = fileBytes(path);
    ASSERT_EQ(stored.size(), 4194304u);

    struct Case {
        const char* what;
        gfx::ImageRef mask;
    };
    for (const Case& c : {Case{"a mask of a wider picture", mask(1100, 600, gfx::AlphaInfo::PremultipliedLast)},
                          Case{"a mask of a flatter picture", mask(800, 500, gfx::AlphaInfo::PremultipliedLast)},
                          Case{"an opaque picture, packed in two bytes", mask(800, 600, gfx::AlphaInfo::NoneSkipLast)},
                          Case{"no mask", nullptr}}) {
        SCOPED_TRACE(c.what);
        auto refused = PaintingView::saveRawMask(c.mask, path, picture);
        ASSERT_FALSE(refused.ok());
        if (c.mask) {
            EXPECT_NE(refused.error().localizedDescription().find("not the 4194304 of a 1024 x 1024 mask"),
                      std::string::npos)
                << refused.error().localizedDescription();
        }
        EXPECT_EQ(fileBytes(path), stored) << "the stored mask is left as it was";
    }

    // The two orientations' files change together or not at all: a
    // companion that would be refused keeps a good main mask from being
    // written too.
    const std::string companionPath = inMaskFolder(kUserMasksLandscapeFolderName, kCurrentMaskFileName);
    const auto grey = painting_test::solid(800, 600, gfx::AlphaInfo::PremultipliedLast, {9, 9, 9, 255});
    for (const Case& c : {Case{"a companion of a wider picture", mask(1100, 800, gfx::AlphaInfo::PremultipliedLast)},
                          Case{"no companion", nullptr}}) {
        SCOPED_TRACE(c.what);
        auto refused = PaintingView::saveRawMaskPair(grey, path, c.mask, companionPath, picture);
        ASSERT_FALSE(refused.ok());
        EXPECT_EQ(fileBytes(path), stored) << "the main mask is left as it was";
        EXPECT_FALSE(FileManager::fileExists(companionPath));
    }
    auto pair = PaintingView::saveRawMaskPair(grey, path, mask(600, 800, gfx::AlphaInfo::PremultipliedLast),
                                              companionPath, picture);
    ASSERT_TRUE(pair.ok()) << pair.error().localizedDescription();
    EXPECT_EQ(rawPixel(fileBytes(path), 1024, 0, 0)[0], 9);
    EXPECT_EQ(rawPixel(fileBytes(companionPath), 1024, 0, 0)[0], 255);
}

TEST_F(MaskFiles, AFileThatIsNotThisPicturesMaskLeavesAnEmptyMaskThatStillPaints)
{
    auto view = makeView(800, 600);
    dot(*view, 100, 100);
    ASSERT_TRUE(view->saveMaskToPath(maskFilePath(MaskFile::CurrentMask)).ok());
    const std::string landscape = inMaskFolder(kUserMasksLandscapeFolderName, kCurrentMaskFileName);
    const fnd::Data whole = fileBytes(landscape);

    struct Case {
        const char* name;
        size_t length;
    };
    for (const Case& c : {Case{"missing", 0}, Case{"short by one", whole.size() - 1},
                          Case{"too long", whole.size() + 4}, Case{"a 512 x 512 mask", 512 * 512 * 4}}) {
        SCOPED_TRACE(c.name);
        if (c.length == 0) {
            (void)FileManager::removeItem(landscape);
        } else {
            fnd::Data bytes(c.length, 200);
            ASSERT_TRUE(FileManager::writeFileAtomically(landscape, bytes).ok());
        }
        dot(*view, 300, 300);
        testing_support::LogCapture log;
        EXPECT_FALSE(view->loadMaskTextureFromPath(maskFilePath(MaskFile::CurrentMask)));
        EXPECT_TRUE(log.contains("the mask is left empty")) << log.text();
        EXPECT_EQ(coverage(*view, 300, 300), 0);
        EXPECT_EQ(coverage(*view, 100, 100), 0);
        dot(*view, 500, 300);
        EXPECT_EQ(coverage(*view, 500, 300), 77) << "the empty mask is attached";
    }
    ASSERT_TRUE(FileManager::writeFileAtomically(landscape, whole).ok());
    EXPECT_TRUE(view->loadMaskTextureFromPath(maskFilePath(MaskFile::CurrentMask)));
    EXPECT_EQ(coverage(*view, 100, 100), 77);
}

TEST_F(MaskFiles, UndoRedoAndRestoreShowTheStepsFiles)
{
    auto view = makeView(800, 600, 255);
    // Three strokes, each its own dot.
    for (float x : {100.0f, 300.0f, 500.0f}) {
        dot(*view, x, 300);
        ASSERT_TRUE(view->saveMaskToUndoWithAction(MaskUndoHistory::kMaskAction));
    }
    EXPECT_EQ(view->currentUndoIndex(), 3);
    view->doUndo();
    view->doUndo();
    EXPECT_EQ(view->currentUndoIndex(), 1);
    EXPECT_EQ(coverage(*view, 100, 300), 255);
    EXPECT_EQ(coverage(*view, 300, 300), 0);
    dot(*view, 700, 300);
    ASSERT_TRUE(view->saveMaskToUndoWithAction(MaskUndoHistory::kMaskAction));
    ASSERT_EQ(view->undoActions().size(), 2u);
    EXPECT_EQ(fnd::Paths::lastPathComponent(MaskUndoHistory::stepFilePath(view->undoActions()[1])), "mask1.msk");

    view->doUndo();
    view->doUndo();
    EXPECT_EQ(view->currentUndoIndex(), 0);
    EXPECT_EQ(coverage(*view, 100, 300), 0) << "undo at index 1 empties the mask";
    view->doUndo();
    EXPECT_EQ(view->currentUndoIndex(), 0);
    view->doRedo();
    EXPECT_EQ(view->currentUndoIndex(), 1);
    EXPECT_EQ(coverage(*view, 100, 300), 255);
    EXPECT_EQ(coverage(*view, 700, 300), 0);

    // The restore shows the step in force; the index is the caller's.
    view->setCurrentUndoIndex(2);
    view->_restoreMask();
    EXPECT_EQ(coverage(*view, 700, 300), 255);
    view->loadUndoStepAtIndex(0);
    EXPECT_EQ(coverage(*view, 700, 300), 0);
    EXPECT_EQ(view->currentUndoIndex(), 2);

    // An inverted step stores the mask inverted; the flag it records is 0.
    g_tex_direction = 1;
    ASSERT_TRUE(view->saveMaskToUndoWithAction(MaskUndoHistory::kInvertAction));
    view->_restoreMask();
    EXPECT_EQ(g_tex_direction, 0);
    EXPECT_EQ(coverage(*view, 100, 300), 0);
    EXPECT_EQ(coverage(*view, 300, 300), 255);
}

TEST_F(MaskFiles, RenderOriginalsBurnsTheMaskIntoTheBaseAndNeedsBothFiles)
{
    auto view = makeView(800, 600, 255);
    dot(*view, 400, 100);
    const auto writeOriginal = [](const char* name, std::array<uint8_t, 4> colour) {
        // Laid out as A's texture: RGBA8888, 1024 x 1024.
        const auto raw =
            PaintingView::bytesFromImage(painting_test::solid(800, 600, gfx::AlphaInfo::PremultipliedLast, colour));
        ASSERT_TRUE(raw.ok());
        ASSERT_TRUE(FileManager::writeFileAtomically(
                        fnd::Paths::appendingPathComponent(fnd::Paths::libraryDirectory(), name), raw->bytes)
                        .ok());
    };
    writeOriginal("originalA.data", {0, 0, 255, 255});
    (void)FileManager::removeItem(fnd::Paths::appendingPathComponent(fnd::Paths::libraryDirectory(), "originalB.data"));
    const auto imageA = view->texA();
    {
        testing_support::LogCapture log;
        view->renderOriginals();
        EXPECT_TRUE(log.contains("originalB.data")) << log.text();
        EXPECT_EQ(view->texA(), imageA) << "nothing changes";
    }

    writeOriginal("originalB.data", {0, 255, 0, 255});
    view->renderOriginals();
    EXPECT_NE(view->texA(), imageA);
    // With the mask emptied, the base shows: B where the mask was, A elsewhere.
    view->renderToTexture();
    view->refresh();
    const auto shown = [&](int x, int y) {
        const size_t i = (size_t(y) * 800 + size_t(x)) * 4;
        return std::array<uint8_t, 4>{view->pixels()[i], view->pixels()[i + 1], view->pixels()[i + 2],
                                      view->pixels()[i + 3]};
    };
    EXPECT_EQ(shown(400, 100), (std::array<uint8_t, 4>{255, 0, 255, 0}));
    EXPECT_EQ(shown(400, 500), (std::array<uint8_t, 4>{255, 0, 0, 255}));
}

}  // namespace
