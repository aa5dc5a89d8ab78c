#include "ShareManager/DocumentsExport.h"
#include "ShareManager/VTShareManager.h"

#include "support/ScreenTest.h"

#include "uikit/AlertView.h"

#include "graphics/ImageMetadata.h"
#include "graphics/UIImage+VUZOptimizations.h"

#include "foundation/FileManager.h"
#include "foundation/Paths.h"
#include "foundation/RunLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <thread>

namespace {

// 13 December 2026, 07:21:09 UTC.
const fnd::Date kDay = fnd::Date::fromTimeIntervalSince1970(1797146469);

gfx::ImageRef picture()
{
    std::vector<uint8_t> pixels(64 * 48 * 4, 0xFF);
    return gfx::Image::make(gfx::Bitmap::create(64, 48, gfx::AlphaInfo::NoneSkipFirst, pixels).value());
}

std::string documents(const std::string& name)
{
    return fnd::Paths::appendingPathComponent(fnd::Paths::documentsDirectory(), name);
}

class DocumentsExportTest : public testing_support::ScreenTest {
protected:
    void SetUp() override { std::filesystem::remove_all(fnd::Paths::documentsDirectory()); }
    void TearDown() override
    {
        ui::AlertView::dismissAllWithoutCallbacks();
        fnd::FileManager::setAtomicWriteHookForTesting({});
    }
};

TEST_F(DocumentsExportTest, NamesTakeTheFirstFreeNumberOfTheDay)
{
    EXPECT_EQ(writeImageToDocuments(*picture(), {}, kDay).value(), documents("IMG_261213_1.jpg"));
    EXPECT_EQ(writeImageToDocuments(*picture(), {}, kDay).value(), documents("IMG_261213_2.jpg"));
    std::filesystem::remove(documents("IMG_261213_1.jpg"));
    EXPECT_EQ(writeImageToDocuments(*picture(), {}, kDay).value(), documents("IMG_261213_1.jpg"));
    auto info = gfx::readImageInfo(fnd::FileManager::readFile(documents("IMG_261213_1.jpg")).value());
    ASSERT_TRUE(info.ok());
    EXPECT_EQ(info->type, gfx::ImageType::JPEG);
    EXPECT_EQ(info->width, 64);
}

TEST_F(DocumentsExportTest, TenSavesAtOnceTakeTenNamesAndNeverOverwrite)
{
    ASSERT_TRUE(fnd::FileManager::createDirectory(fnd::Paths::documentsDirectory()).ok());
    ASSERT_TRUE(fnd::FileManager::writeFileAtomically(documents("IMG_261213_3.jpg"), std::string_view("planted")).ok());
    std::vector<std::string> paths(10);
    std::vector<std::thread> savers;
    std::atomic<bool> go{false};
    for (size_t i = 0; i < paths.size(); ++i)
        savers.emplace_back([&, i] {
            while (!go.load()) {}
            paths[i] = writeImageToDocuments(*picture(), {}, kDay).value();
        });
    go = true;
    for (auto& saver : savers)
        saver.join();
    std::sort(paths.begin(), paths.end());
    EXPECT_EQ(std::unique(paths.begin(), paths.end()), paths.end());
    EXPECT_EQ(std::count(paths.begin(), paths.end(), documents("IMG_261213_3.jpg")), 0);
    EXPECT_EQ(fnd::FileManager::readTextFile(documents("IMG_261213_3.jpg")).value(), "planted");
    EXPECT_EQ(size_t(std::distance(std::filesystem::directory_iterator(fnd::Paths::documentsDirectory()), {})), 11u);
}

TEST_F(DocumentsExportTest, MetadataIsWrittenIntoTheFile)
{
    fnd::Value gps = fnd::Value::dictionary();
    gps.set(gfx::kImagePropertyGPSLatitude, 48.5);
    gps.set(gfx::kImagePropertyGPSLatitudeRef, "N");
    fnd::Value metadata = fnd::Value::dictionary();
    metadata.set(gfx::kImagePropertyGPSDictionary, gps);
    const std::string path = writeImageToDocuments(*picture(), metadata, kDay).value();
    fnd::Value properties;
    ASSERT_TRUE(UIImageVUZOptimizations::newCGImageFromURL(path, &properties));
    ASSERT_TRUE(properties.contains(gfx::kImagePropertyGPSDictionary)) << properties.description();
    EXPECT_EQ(properties[gfx::kImagePropertyGPSDictionary][gfx::kImagePropertyGPSLatitudeRef].string(), "N");
}

TEST_F(DocumentsExportTest, TheShareManagerSaysHowTheSaveWentAndTellsTheBlock)
{
    show(std::make_shared<ui::ViewController>());
    struct Case {
        bool writeFails;
        std::string message;
    } cases[] = {{false,
                  "Image saved to your documents folder (" +
                      fnd::Paths::abbreviatingWithTildeInPath(fnd::Paths::documentsDirectory()) + ")"},
                 {true, "Can't save image to your documents folder"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        fnd::FileManager::setAtomicWriteHookForTesting(
            [&](fnd::FileManager::AtomicWriteStage, const std::string&) { return c.writeFails ? ENOSPC : 0; });
        std::atomic<int> calls{0};
        std::atomic<bool> result{!c.writeFails};
        VTShareManager::defaultManager()->saveImageToDocuments(picture(), [&](VTShareManager&, bool saved) {
            result = saved;
            ++calls;
        });
        ASSERT_TRUE(driver.visibleAlert());
        EXPECT_EQ(driver.visibleAlert()->title(), "Saving...");
        ASSERT_TRUE(fnd::RunLoop::main().runUntil(
            [&] { return calls == 1 && driver.visibleAlert() && driver.visibleAlert()->title().empty(); }, 30));
        EXPECT_EQ(driver.visibleAlert()->message(), c.message);
        EXPECT_EQ(result.load(), !c.writeFails);
        ASSERT_TRUE(driver.pressAlertButton("OK"));
        EXPECT_FALSE(driver.visibleAlert());
    }
}

}  // namespace
