// Every catalogue entry runs on the generated bundle without a word in the
// log. The effects log each texture, overlay, brush, paper or frame piece
// they ask for and cannot read, and go on without it, so a name the code
// asks for that the generator does not make shows here and nowhere else.

#include "PostProcess/PostProcessCatalogue.h"
#include "PostProcess/PostProcessGlobals.h"

#include "foundation/UserDefaults.h"
#include "graphics/Bitmap.h"
#include "graphics/Image.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

using testing_support::LogCapture;

namespace {

gfx::ImageRef smallPhoto(int w, int h)
{
    std::vector<uint8_t> bytes(size_t(w) * size_t(h) * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = bytes.data() + (size_t(y) * size_t(w) + size_t(x)) * 4;
            p[0] = 255;
            p[1] = uint8_t(x * 255 / w);
            p[2] = uint8_t(y * 255 / h);
            p[3] = uint8_t((x + y) * 2);
        }
    return gfx::Image::make(gfx::Bitmap::create(w, h, gfx::AlphaInfo::PremultipliedFirst, std::move(bytes)).value());
}

TEST(CatalogueOnTheGeneratedBundle, EveryEntryFindsEveryResourceItLoads)
{
    // The application's own lookup: the bundle of the build folder.
    setenv("KESTROVA_RESOURCES", "", 1);
    fnd::UserDefaults::standard().setInteger(2, "preview_option_quality");
    gPreviewWidth = 32;
    gPreviewHeight = 24;
    const gfx::ImageRef photo = smallPhoto(64, 48);

    LogCapture log;
    for (size_t k = 0; k < PostProcessCatalogue::rows().size(); ++k) {
        const PostProcessCatalogueRow& row = PostProcessCatalogue::rows()[k];
        auto made = PostProcessCatalogue::makeEffect(row, nullptr, int(k));
        ASSERT_TRUE(made.ok()) << made.error().localizedDescription();
        for (const bool preview : {false, true}) {
            const PostProcessRunOutcome out = PostProcessCatalogue::run(made.value(), photo, preview);
            EXPECT_TRUE(out.image) << row.name << (preview ? " preview: " : " full: ") << out.failure;
        }
        for (const std::string& line : log.lines())
            ADD_FAILURE() << row.name << " logged: " << line;
        log.clear();
    }
    log.stop();
    PostProcess::global_clean();
    gPreviewWidth = 640;
    gPreviewHeight = 480;
}

}  // namespace
