// Every kind of effect that reads pictures from the bundle, run again: the
// second run decodes and stretches nothing (the resource cache serves what
// the first made), gives the same bytes, and the effect itself still lets go
// of its pictures when a run ends.

#include "PostProcess/EngineTestUtil.h"

#include "PostProcess/Additional/ResourceCache.h"
#include "PostProcess/PostProcesses/PP_Aged.h"
#include "PostProcess/PostProcesses/PP_BrushStrokes.h"
#include "PostProcess/PostProcesses/PP_Effects_Bundle1.h"
#include "PostProcess/PostProcesses/PP_Effects_Bundle3.h"
#include "PostProcess/PostProcesses/PP_ImageFilter.h"
#include "PostProcess/PostProcesses/PP_OV_Frame.h"
#include "PostProcess/PostProcesses/PP_OldCamera.h"
#include "PostProcess/PostProcesses/PP_SketchD.h"

#include "foundation/Bundle.h"
#include "foundation/FileManager.h"
#include "foundation/Paths.h"
#include "graphics/ImageCodec.h"

#include "support/TestHome.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using engine_test::EngineTest;

struct File {
    std::string name;  // as stored in the bundle folder
    int width, height;
};

struct Case {
    std::string label;
    std::vector<File> files;
    std::function<std::shared_ptr<PostProcess>()> make;
    // Whether the effect still holds a picture of its own (null: no way to ask).
    std::function<bool(PostProcess&)> holdsPictures;
};

template <class T>
std::function<std::shared_ptr<PostProcess>()> plain(int index)
{
    return [index] { return std::make_shared<T>(nullptr, index); };
}

std::vector<Case> cases()
{
    return {
        {"texture filter",
         {{"tex.png", 30, 20}},
         [] {
             return std::make_shared<PP_ImageFilter>(nullptr, "Tex", "tex.png",
                                                     ImageFilterBlendMode::TextureKeyedByWhite, 0, "Textures");
         },
         [](PostProcess& e) { return static_cast<PP_ImageFilter&>(e).texture() != nullptr; }},
        {"stretched overlay",
         {{std::string(PP_Effects_Bundle1::overlayName(0)) + ".png", 30, 20}},
         plain<PP_Effects_Bundle1>(0),
         [](PostProcess& e) { return static_cast<PP_Effects_Bundle1&>(e).heldOverlay() != nullptr; }},
        {"overlay at its own size",
         {{std::string(PP_Effects_Bundle3::overlayName(0)) + ".png", 30, 20}},
         plain<PP_Effects_Bundle3>(0),
         [](PostProcess& e) { return static_cast<PP_Effects_Bundle3&>(e).held() != nullptr; }},
        {"vignette",
         {{std::string(PP_OldCamera::kVignetteName) + ".png", 30, 20}},
         plain<PP_OldCamera>(0),
         [](PostProcess& e) { return static_cast<PP_OldCamera&>(e).vignette() != nullptr; }},
        {"named paper",
         {{PP_Aged::kPaperName, 30, 20}},
         plain<PP_Aged>(0),
         [](PostProcess& e) { return static_cast<PP_Aged&>(e).paper() != nullptr; }},
        {"named texture copied for the run", {{PP_SketchD::kPaper, 30, 20}}, plain<PP_SketchD>(0), nullptr},
        {"brushes",
         {{PP_BrushStrokes::kBrushNames[0], 12, 12},
          {PP_BrushStrokes::kBrushNames[1], 12, 12},
          {PP_BrushStrokes::kBrushNames[2], 12, 12},
          {PP_BrushStrokes::kBrushNames[3], 12, 12}},
         plain<PP_BrushStrokes>(0),
         nullptr},
        {"frame pieces",
         {{"f1_g3_u.jpg", 100, 10},
          {"f1_g3_d.jpg", 100, 10},
          {"f1_g3_l.jpg", 10, 100},
          {"f1_g3_r.jpg", 10, 100},
          {"f1_g3_ul.jpg", 10, 10},
          {"f1_g3_ur.jpg", 10, 10},
          {"f1_g3_dl.jpg", 10, 10},
          {"f1_g3_dr.jpg", 10, 10}},
         [] {
             auto frame = std::make_shared<PP_OV_Frame>(nullptr, 171);
             frame->setup_name("Photo Border 1", "Frames", 3, 1);
             return frame;
         },
         nullptr},
    };
}

// A picture of w x h whose colours vary over it (as JPEG or PNG by the file's extension).
fnd::Data encodedPicture(const File& file)
{
    std::vector<uint8_t> bytes(size_t(file.width) * size_t(file.height) * 4);
    for (int y = 0; y < file.height; ++y)
        for (int x = 0; x < file.width; ++x) {
            uint8_t* p = bytes.data() + (size_t(y) * file.width + x) * 4;
            p[0] = uint8_t(x * 9 + 20);
            p[1] = uint8_t(y * 7 + 40);
            p[2] = uint8_t((x + y) * 5 + 60);
            p[3] = 255;
        }
    const auto bitmap =
        gfx::Bitmap::create(file.width, file.height, gfx::AlphaInfo::PremultipliedLast, std::move(bytes)).value();
    const bool jpeg = fnd::Paths::pathExtension(file.name) == "jpg";
    auto encoded = jpeg ? gfx::encodeJPEG(*bitmap, 0.9f) : gfx::encodePNG(*bitmap);
    return encoded ? encoded.value() : fnd::Data{};
}

}  // namespace

// Named, not anonymous: the tests derive from the fixture, also when this
// file is compiled together with others (a unity build).
namespace resource_reuse_test {

class ResourceReuseTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        folder_ = testing_support::makeTempFolder("reuse");
        fnd::Bundle::main().setResourceRoots({folder_});
        gfx::Image::clearNamedCache();
        ResourceCache::shared().clear();
    }
    void TearDown() override
    {
        fnd::Bundle::main().setResourceRoots({});
        gfx::Image::clearNamedCache();
        ResourceCache::shared().clear();
        EngineTest::TearDown();
    }
    void write(const File& file)
    {
        const fnd::Data bytes = encodedPicture(file);
        ASSERT_FALSE(bytes.empty()) << file.name;
        ASSERT_TRUE(
            fnd::FileManager::writeFileAtomically(fnd::Paths::appendingPathComponent(folder_, file.name), bytes));
    }
    // A full run on a fresh engine; the current image's bytes after it. The
    // brush painter draws from rand(), so every run starts from one seed.
    std::vector<uint8_t> fullRun(const std::shared_ptr<PostProcess>& effect, const gfx::ImageRef& photo)
    {
        PostProcess::global_clean();
        std::srand(1);
        effect->set_silent_mode(true);
        effect->prepare(photo);
        runToEnd(effect);
        return engine_test::currentImageBytes();
    }
    // How many pictures the cache has decoded or drawn while `work` ran.
    static uint64_t makesDuring(const std::function<void()>& work)
    {
        const uint64_t before = ResourceCache::shared().makes();
        work();
        return ResourceCache::shared().makes() - before;
    }

    std::string folder_;
};

}  // namespace resource_reuse_test

using resource_reuse_test::ResourceReuseTest;

TEST_F(ResourceReuseTest, ASecondRunDecodesNothingAndGivesTheSameBytes)
{
    const gfx::ImageRef photo = engine_test::makeImage(24, 16);
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.label);
        ResourceCache::shared().clear();
        gfx::Image::clearNamedCache();
        for (const File& f : c.files)
            write(f);
        const std::shared_ptr<PostProcess> effect = c.make();

        std::vector<uint8_t> first, second;
        EXPECT_GE(makesDuring([&] { first = fullRun(effect, photo); }), c.files.size());
        if (c.holdsPictures) {
            EXPECT_FALSE(c.holdsPictures(*effect)) << "a full run keeps its pictures past its end";
        }
        EXPECT_EQ(makesDuring([&] { second = fullRun(effect, photo); }), 0u);
        EXPECT_EQ(second, first);

        // Another instance of the same effect finds them too.
        EXPECT_EQ(makesDuring([&] { fullRun(c.make(), photo); }), 0u);
    }
}

TEST_F(ResourceReuseTest, AFullApplyAfterAPreviewStayReusesItsTexture)
{
    write({"tex.png", 30, 20});
    const gfx::ImageRef photo = engine_test::makeImage(24, 16);
    const auto effect = std::make_shared<PP_ImageFilter>(nullptr, "Tex", "tex.png",
                                                         ImageFilterBlendMode::TextureKeyedByWhite, 0, "Textures");

    effect->on_preview_entered();
    PostProcess::global_clean();
    effect->prepare(photo);
    effect->set_silent_mode(true);
    effect->set_preview_mode(true);
    EXPECT_GT(makesDuring([&] { runToEnd(effect); }), 0u);
    effect->on_preview_exit();
    effect->set_preview_mode(false);

    EXPECT_EQ(makesDuring([&] { fullRun(effect, photo); }), 0u);
    EXPECT_EQ(effect->texture(), nullptr);

    // A texture rewritten in the bundle is read anew.
    write({"tex.png", 20, 30});
    EXPECT_GT(makesDuring([&] { fullRun(effect, photo); }), 0u);
}
