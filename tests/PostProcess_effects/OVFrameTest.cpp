#include "PixelEffectTestUtil.h"

#include "PostProcess/EngineTestUtil.h"

#include "PostProcess/PostProcesses/PP_OV_Frame.h"

#include "foundation/Bundle.h"
#include "foundation/FileManager.h"
#include "foundation/Paths.h"
#include "foundation/Thread.h"
#include "graphics/ImageCodec.h"

#include "support/LogCapture.h"
#include "support/TestHome.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace {

using namespace pixel_effect_test;
using engine_test::EngineTest;
using engine_test::Recorder;

gfx::BitmapRef solid(int w, int h, Rgb c)
{
    std::vector<uint8_t> bytes(size_t(w) * size_t(h) * 4);
    for (size_t i = 0; i < bytes.size(); i += 4) {
        bytes[i] = 255;
        bytes[i + 1] = uint8_t(c.r);
        bytes[i + 2] = uint8_t(c.g);
        bytes[i + 3] = uint8_t(c.b);
    }
    return gfx::Bitmap::create(w, h, gfx::AlphaInfo::PremultipliedFirst, std::move(bytes)).value();
}

// Every piece a solid colour of its own, and the photo another.
const std::map<std::string, Rgb> kPieceColours = {
    {"ul", {220, 30, 30}}, {"ur", {30, 200, 30}}, {"dl", {30, 30, 220}}, {"dr", {230, 220, 40}},
    {"u", {200, 40, 200}}, {"d", {40, 200, 200}}, {"l", {240, 140, 20}}, {"r", {110, 40, 160}},
};
constexpr Rgb kPhoto{90, 120, 150};
constexpr Rgb kWhite{255, 255, 255};

// The pixel (x, y) of an image, row 0 the top row.
Rgb pixelOf(const gfx::ImageRef& image, int x, int y)
{
    const std::vector<uint8_t> argb = image->bitmap()->pixels(gfx::AlphaInfo::PremultipliedFirst);
    const uint8_t* p = argb.data() + (size_t(y) * image->pixelWidth() + x) * 4;
    return {p[1], p[2], p[3]};
}

// JPEG pieces come back within a few levels of their colour.
::testing::AssertionResult near(Rgb got, Rgb want)
{
    if (std::abs(got.r - want.r) <= 8 && std::abs(got.g - want.g) <= 8 && std::abs(got.b - want.b) <= 8)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got (" << got.r << ", " << got.g << ", " << got.b << "), want (" << want.r
                                         << ", " << want.g << ", " << want.b << ")";
}

}  // namespace

// Named, not anonymous: the tests derive from the fixture, also when this
// file is compiled together with others (a unity build).
namespace ov_frame_test {

class OVFrameTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        folder_ = testing_support::makeTempFolder("frames");
        fnd::Bundle::main().setResourceRoots({folder_});
    }
    void TearDown() override
    {
        fnd::Bundle::main().setResourceRoots({});
        EngineTest::TearDown();
    }

    void writeJPEG(const std::string& name, const gfx::BitmapRef& bitmap)
    {
        const auto bytes = gfx::encodeJPEG(*bitmap, 0.95f);
        ASSERT_TRUE(bytes);
        ASSERT_TRUE(fnd::FileManager::writeFileAtomically(fnd::Paths::appendingPathComponent(folder_, name + ".jpg"),
                                                          bytes.value()));
    }
    // The eight pieces of frame 1 of gallery 3: "u" 1000 x 100, the rest small.
    void writePieces(const std::vector<std::string>& skip = {})
    {
        for (const auto& [code, colour] : kPieceColours) {
            if (std::find(skip.begin(), skip.end(), code) != skip.end())
                continue;
            int w = 40, h = 40;
            if (code == "u")
                w = 1000, h = 100;
            else if (code == "d")
                w = 200, h = 20;
            else if (code == "l" || code == "r")
                w = 20, h = 200;
            writeJPEG("f1_g3_" + code, solid(w, h, colour));
        }
    }
    static std::shared_ptr<PP_OV_Frame> makeFrame()
    {
        auto frame = std::make_shared<PP_OV_Frame>(nullptr, 171);
        frame->setup_name("Photo Border 1", "Frames", 3, 1);
        return frame;
    }
    // Runs the frame on a source through the engine; what it posted.
    std::vector<engine_test::Seen> run(const std::shared_ptr<PP_OV_Frame>& frame, const gfx::ImageRef& source,
                                       bool silent = true)
    {
        Recorder recorder;
        frame->set_silent_mode(silent);
        frame->prepare(source);
        runToEnd(frame);
        return recorder.seen();
    }
    static gfx::ImageRef resultOf(const std::vector<engine_test::Seen>& seen)
    {
        for (const auto& s : seen)
            if (s.name == kPostProcessEndProcessNotification)
                return s.resultImage;
        return nullptr;
    }

    std::string folder_;
    testing_support::LogCapture log_;
};

}  // namespace ov_frame_test

using ov_frame_test::OVFrameTest;

TEST(OVFrame, NamesPiecesThumbnailAndWidthParameter)
{
    PP_OV_Frame frame(nullptr, 234);
    frame.setup_name("Art Frame 12", "Art Frames", 2, 12);
    EXPECT_EQ(frame.get_name(), "Art Frame 12");
    EXPECT_EQ(frame.get_categorie(), "Art Frames");
    EXPECT_EQ(frame.gallery_index(), 2);
    EXPECT_EQ(frame.frame_index(), 12);
    // Frame number first, then the gallery.
    EXPECT_EQ(frame.piece_name("ul"), "f12_g2_ul");
    EXPECT_EQ(frame.piece_name("u"), "f12_g2_u");
    EXPECT_TRUE(frame.has_custom_process_function());
    EXPECT_TRUE(frame.has_custom_preview_file());
    EXPECT_EQ(frame.custom_preview_file(), "f12_g2_preview");
    EXPECT_TRUE(frame.preview_needs_frame());
    EXPECT_FALSE(frame.preview_view_needs_frame());
    ASSERT_TRUE(frame.param_1());
    EXPECT_EQ(frame.param_1()->name(), "Width");
    EXPECT_FLOAT_EQ(frame.param_1()->min_value(), 0.5f);
    EXPECT_FLOAT_EQ(frame.param_1()->max_value(), 5.0f);
    EXPECT_FLOAT_EQ(frame.param_1()->default_value(), 1.0f);
    EXPECT_EQ(frame.param_2(), nullptr);
}

TEST(OVFrame, LayoutFitsTheFramedSizeIntoTheSource)
{
    // The worked example: 1024 x 768 with a 1000 x 100 top piece.
    const auto g = PP_OV_Frame::layout(1024, 768, 0.1f, 1.0f);
    EXPECT_EQ(g.canvasW, 970);
    EXPECT_EQ(g.canvasH, 768);
    EXPECT_NEAR(g.outerW, 970.1f, 0.05f);
    EXPECT_NEAR(g.border, 80.84f, 0.01f);
    EXPECT_NEAR(g.photoW, 808.4f, 0.05f);
    EXPECT_NEAR(g.photoH, 606.3f, 0.05f);
    EXPECT_NEAR(PP_OV_Frame::get_scaled_rect_in_w(1228.8f, 972.8f, 1024, 768), 1024.0f / 1228.8f, 1e-5f);
    EXPECT_FLOAT_EQ(PP_OV_Frame::get_scaled_rect_in_w(500, 400, 1024, 768), 1.0f);

    struct Case {
        float w, h;
        int canvasW, canvasH;
    };
    // Portrait keeps its width, square both sides, for several widths and
    // sizes where a float fit could land a hair below the side.
    for (float p : {0.5f, 1.0f, 1.7f, 5.0f})
        for (const Case& c : {Case{768, 1024, 768, -1}, Case{800, 800, 800, 800}, Case{1024, 768, -1, 768},
                              Case{999, 999, 999, 999}, Case{2592, 1936, -1, 1936}, Case{333, 1000, 333, -1}}) {
            const auto l = PP_OV_Frame::layout(c.w, c.h, 0.1f, p);
            if (c.canvasW >= 0) {
                EXPECT_EQ(l.canvasW, c.canvasW) << c.w << "x" << c.h << " p " << p;
            }
            if (c.canvasH >= 0) {
                EXPECT_EQ(l.canvasH, c.canvasH) << c.w << "x" << c.h << " p " << p;
            }
            EXPECT_LE(l.canvasW, int(c.w));
            EXPECT_LE(l.canvasH, int(c.h));
            // The photo and two borders fill the fitted outer size.
            EXPECT_NEAR(l.photoW + 2 * l.border, l.outerW, 0.01f);
            EXPECT_NEAR(l.photoH + 2 * l.border, l.outerH, 0.01f);
        }
    // Doubling the width doubles the unfitted border: the photo shrinks
    // further inside the same outer height.
    const auto wide = PP_OV_Frame::layout(1024, 768, 0.1f, 2.0f);
    EXPECT_EQ(wide.canvasH, 768);
    EXPECT_NEAR(wide.border / (wide.photoW / 1024.0f), 2 * 102.4f, 0.01f);
    EXPECT_LT(wide.photoW, g.photoW);
}

TEST_F(OVFrameTest, FramesTheSourceWithEachPieceInItsPlace)
{
    writePieces();
    const auto frame = makeFrame();
    const auto seen = run(frame, gfx::Image::make(solid(1024, 768, kPhoto)), /*silent*/ false);
    const gfx::ImageRef result = resultOf(seen);
    ASSERT_TRUE(result);
    ASSERT_EQ(result->pixelWidth(), 970);
    ASSERT_EQ(result->pixelHeight(), 768);

    // Rows count from the top: "ul" is the top-left corner although the
    // canvas draws with y upward.
    EXPECT_TRUE(near(pixelOf(result, 0, 0), kPieceColours.at("ul")));
    EXPECT_TRUE(near(pixelOf(result, 5, 5), kPieceColours.at("ul")));
    EXPECT_TRUE(near(pixelOf(result, 964, 5), kPieceColours.at("ur")));
    EXPECT_TRUE(near(pixelOf(result, 5, 762), kPieceColours.at("dl")));
    EXPECT_TRUE(near(pixelOf(result, 964, 762), kPieceColours.at("dr")));
    EXPECT_TRUE(near(pixelOf(result, 485, 40), kPieceColours.at("u")));
    EXPECT_TRUE(near(pixelOf(result, 485, 727), kPieceColours.at("d")));
    EXPECT_TRUE(near(pixelOf(result, 40, 384), kPieceColours.at("l")));
    EXPECT_TRUE(near(pixelOf(result, 929, 384), kPieceColours.at("r")));
    // The photo, reduced to 808.4 x 606.3 from (80.84, 80.84).
    EXPECT_TRUE(near(pixelOf(result, 485, 384), kPhoto));
    EXPECT_TRUE(near(pixelOf(result, 83, 84), kPhoto));
    EXPECT_TRUE(near(pixelOf(result, 886, 684), kPhoto));
    EXPECT_FALSE(near(pixelOf(result, 78, 384), kPhoto));
    EXPECT_FALSE(near(pixelOf(result, 892, 384), kPhoto));

    // The stages' percents, and one end with the image.
    std::vector<std::string> percents;
    size_t ends = 0;
    for (const auto& s : seen) {
        if (s.name == kPostProcessProgressChangedNotification)
            percents.push_back(s.text);
        ends += s.name == kPostProcessEndProcessNotification;
        EXPECT_FALSE(s.failed);
    }
    EXPECT_EQ(percents,
              (std::vector<std::string>{"0.000000", "5.000000", "10.000000", "20.000000", "35.000000", "50.000000",
                                        "70.000000", "90.000000"}));
    EXPECT_EQ(ends, 1u);
}

TEST_F(OVFrameTest, PortraitKeepsItsWidthAndSquareBothSides)
{
    writePieces();
    const auto frame = makeFrame();
    const gfx::ImageRef portrait = resultOf(run(frame, gfx::Image::make(solid(768, 1024, kPhoto))));
    ASSERT_TRUE(portrait);
    EXPECT_EQ(portrait->pixelWidth(), 768);
    EXPECT_EQ(portrait->pixelHeight(), 981);  // 1177.6 x 768 / 921.6
    EXPECT_TRUE(near(pixelOf(portrait, 3, 3), kPieceColours.at("ul")));
    EXPECT_TRUE(near(pixelOf(portrait, 384, 490), kPhoto));

    const gfx::ImageRef square = resultOf(run(frame, gfx::Image::make(solid(800, 800, kPhoto))));
    ASSERT_TRUE(square);
    EXPECT_EQ(square->pixelWidth(), 800);
    EXPECT_EQ(square->pixelHeight(), 800);
    EXPECT_TRUE(near(pixelOf(square, 796, 796), kPieceColours.at("dr")));
}

TEST_F(OVFrameTest, MissingTopPieceGivesAnExplicitNoResult)
{
    writePieces({"u"});
    const auto frame = makeFrame();
    const auto seen = run(frame, gfx::Image::make(solid(1024, 768, kPhoto)), /*silent*/ false);
    ASSERT_EQ(seen.size(), 1u);  // no progress: nothing was drawn
    EXPECT_EQ(seen[0].name, kPostProcessEndProcessNotification);
    EXPECT_TRUE(seen[0].failed);
    EXPECT_FALSE(seen[0].resultImage);
    EXPECT_GE(log_.count("f1_g3_u"), 1u);
}

TEST_F(OVFrameTest, OtherMissingPiecesLeaveTheWhiteCanvas)
{
    writePieces({"ul", "r"});
    const auto frame = makeFrame();
    const gfx::ImageRef result = resultOf(run(frame, gfx::Image::make(solid(1024, 768, kPhoto))));
    ASSERT_TRUE(result);
    EXPECT_TRUE(near(pixelOf(result, 5, 5), kWhite));
    EXPECT_TRUE(near(pixelOf(result, 929, 384), kWhite));
    EXPECT_TRUE(near(pixelOf(result, 964, 5), kPieceColours.at("ur")));
    EXPECT_GE(log_.count("f1_g3_ul"), 1u);
}

namespace {

// A frame that cancels its own worker when it is about to load one piece,
// and records the pieces asked for.
class CancellingFrame : public PP_OV_Frame {
public:
    CancellingFrame(std::string cancelAt) : PP_OV_Frame(nullptr, 171), cancelAt_(std::move(cancelAt)) {}
    gfx::ImageRef load_image(const std::string& code) override
    {
        {
            std::lock_guard guard(mutex_);
            loaded_.push_back(code);
        }
        if (code == cancelAt_)
            fnd::Thread::current()->cancel();
        return PP_OV_Frame::load_image(code);
    }
    std::vector<std::string> loaded()
    {
        std::lock_guard guard(mutex_);
        return loaded_;
    }

private:
    std::string cancelAt_;
    std::mutex mutex_;
    std::vector<std::string> loaded_;
};

TEST(OVFrame, ScaleImgeFitsAndCentresOrLogsThatItCouldNot)
{
    // 8 x 4 red into 6 x 6: 6 x 3 of red in rows 1.5..4.5, clear above and below.
    gfx::ImageRef scaled = PP_OV_Frame::scaleImge(gfx::Image::make(solid(8, 4, {255, 0, 0})), gfx::Size{6, 6});
    ASSERT_TRUE(scaled);
    ASSERT_EQ(scaled->pixelWidth(), 6);
    ASSERT_EQ(scaled->pixelHeight(), 6);
    const std::vector<uint8_t> px = scaled->bitmap()->pixels(gfx::AlphaInfo::PremultipliedFirst);
    auto alpha = [&](int x, int y) { return px[(size_t(y) * 6 + size_t(x)) * 4]; };
    for (int x = 0; x < 6; ++x) {
        EXPECT_EQ(alpha(x, 0), 0) << x;
        EXPECT_EQ(alpha(x, 2), 255) << x;
        EXPECT_EQ(alpha(x, 3), 255) << x;
        EXPECT_EQ(alpha(x, 5), 0) << x;
    }
    EXPECT_EQ(px[(2 * 6 + 3) * 4 + 1], 255);  // red in the middle

    std::vector<std::string> lines;
    auto old = fnd::setLogHook([&](const std::string& line) { lines.push_back(line); });
    EXPECT_FALSE(PP_OV_Frame::scaleImge(nullptr, gfx::Size{6, 6}));
    EXPECT_FALSE(PP_OV_Frame::scaleImge(gfx::Image::make(solid(2, 2, {0, 0, 0})), gfx::Size{0, 6}));
    EXPECT_FALSE(PP_OV_Frame::scaleImge(gfx::Image::make(solid(2, 2, {0, 0, 0})), gfx::Size{1e30f, 1e30f}));
    fnd::setLogHook(old);
    EXPECT_EQ(lines, std::vector<std::string>(3, "could not scale image"));
}

}  // namespace

TEST_F(OVFrameTest, CancellationIsPolledBetweenStages)
{
    writePieces();
    struct Case {
        const char* cancelAt;
        std::vector<std::string> percents;
        std::vector<std::string> loaded;
    };
    const Case cases[] = {
        // During the geometry: nothing drawn, no progress.
        {"u", {}, {"u"}},
        // During the corners: the corners finish, the edges never start.
        {"dl", {"0.000000", "5.000000", "10.000000", "20.000000"}, {"u", "ul", "ur", "dl", "dr"}},
        // During the edges: the photo is never drawn.
        {"l",
         {"0.000000", "5.000000", "10.000000", "20.000000", "35.000000"},
         {"u", "ul", "ur", "dl", "dr", "u", "d", "l", "r"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cancelAt);
        auto frame = std::make_shared<CancellingFrame>(c.cancelAt);
        frame->setup_name("Photo Border 1", "Frames", 3, 1);
        const auto seen = run(frame, gfx::Image::make(solid(1024, 768, kPhoto)), /*silent*/ false);
        std::vector<std::string> percents;
        size_t ends = 0, cancels = 0;
        for (const auto& s : seen) {
            if (s.name == kPostProcessProgressChangedNotification)
                percents.push_back(s.text);
            ends += s.name == kPostProcessEndProcessNotification;
            cancels += s.name == kPostProcessProcessCancelledNotification;
        }
        EXPECT_EQ(percents, c.percents);
        EXPECT_EQ(frame->loaded(), c.loaded);
        EXPECT_EQ(ends, 0u);
        EXPECT_EQ(cancels, 1u);
    }
}

TEST_F(OVFrameTest, ThumbnailComesFromTheFramesPreviewFile)
{
    const auto frame = makeFrame();
    EXPECT_FALSE(frame->get_preview_image());
    writeJPEG("f1_g3_preview", solid(16, 12, kPhoto));
    const gfx::ImageRef thumbnail = frame->get_preview_image();
    ASSERT_TRUE(thumbnail);
    EXPECT_EQ(thumbnail->pixelWidth(), 16);
}
