#include "facebook/picker/VTFacebookImagePickerBaseController.h"
#include "facebook/picker/VTPictures.h"

#include "FCURLConnectionTestSupport.h"

#include "uikit/HeadlessDriver.h"

#include "foundation/FileManager.h"
#include "foundation/Paths.h"
#include "foundation/RunLoop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace transfer_test;
using Base = VTFacebookImagePickerBaseController;

// A screen of its own class, so that its folder is its own.
class PickerScreen : public Base {
public:
    static constexpr const char* kClassName = "VTPickerBaseTestScreen";
    PickerScreen() : Base(kClassName) {}
    using Base::startDownload;
};

fnd::Value imageEntry(fnd::Value width, fnd::Value height, const std::string& source)
{
    fnd::Value entry = fnd::Value::dictionary();
    if (!width.isNull())
        entry.set("width", std::move(width));
    if (!height.isNull())
        entry.set("height", std::move(height));
    entry.set("source", source);
    return entry;
}

FCGraphObject photoWithImages(fnd::Value images)
{
    fnd::Value::Dictionary photo;
    photo.emplace("id", fnd::Value("1"));
    if (!images.isNull())
        photo.emplace("images", std::move(images));
    return FCGraphObject(std::move(photo));
}

TEST(ExtractURLClosestToSizeTest, PicksTheLargestEntryBelowTheRequestedSizeElseTheSmallest)
{
    fnd::Value three = fnd::Value::array();
    three.append(imageEntry(720, 540, "big"));
    three.append(imageEntry(480, 360, "middle"));
    three.append(imageEntry(130, 97, "small"));
    fnd::Value missingWidth = fnd::Value::array();
    missingWidth.append(imageEntry(nullptr, 900, "no width"));
    missingWidth.append(imageEntry(130, 97, "small"));
    fnd::Value textWidth = fnd::Value::array();
    textWidth.append(imageEntry("2000", 1500, "text width"));
    textWidth.append(imageEntry(130, 97, "small"));
    fnd::Value notObjects = fnd::Value::array();
    notObjects.append(nullptr);
    notObjects.append(12);
    notObjects.append(imageEntry(720, 540, "big"));
    struct Case {
        const char* what;
        fnd::Value images;
        float width, height;
        std::optional<std::string> source;
    } cases[] = {
        {"smaller than the request", three, 200, 150, "small"},
        {"larger than every entry", three, 1000, 800, "big"},
        {"the full size the browser's Done asks for", three, 2147483648.0f, 2147483648.0f, "big"},
        {"no entries", fnd::Value::array(), 200, 150, std::nullopt},
        {"no images", nullptr, 200, 150, std::nullopt},
        {"images not an array", fnd::Value("big"), 200, 150, std::nullopt},
        {"a missing width counts 0", missingWidth, 200, 150, "no width"},
        {"a text width counts 0", textWidth, 200, 150, "text width"},
        {"entries that are no objects are skipped", notObjects, 1000, 800, "big"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ExtractURLClosestToSize(photoWithImages(c.images), c.width, c.height), c.source);
    }
}

TEST(VTFacebookPickerCallbackTest, TheSharedCallbackRunsOnceOnTheNextTurnOfTheLoop)
{
    std::vector<gfx::ImageRef> calls;
    auto callback =
        std::make_shared<VTFacebookPickerCallback>([&calls](gfx::ImageRef image) { calls.push_back(image); });
    auto first = Base::controllerWithCallback<PickerScreen>(callback);
    auto second = Base::controllerWithCallback<PickerScreen>(callback);
    EXPECT_EQ(first->callback(), second->callback());

    first->cancel();
    second->cancel();
    first->cancel();
    EXPECT_TRUE(calls.empty()) << "not inside the button's action";
    // Everything posted, and everything due within a minute, runs: a late
    // second call would be in.
    ui::HeadlessDriver driver;
    driver.advance(60);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0], nullptr);
    EXPECT_FALSE(callback->isSet());
}

class VTFacebookImagePickerBaseControllerTest : public TransferTest {
protected:
    void SetUp() override
    {
        TransferTest::SetUp();
        Base::clearTempFiles(PickerScreen::kClassName);
    }
    static std::string folder() { return Base::tempPath(PickerScreen::kClassName); }
    static std::vector<std::string> filesIn(const std::string& path)
    {
        auto names = fnd::FileManager::contentsOfDirectory(path);
        return names ? *names : std::vector<std::string>{};
    }
};

TEST_F(VTFacebookImagePickerBaseControllerTest, FolderIsTheLibraryFolderAndTheClassName)
{
    EXPECT_EQ(folder(), fnd::Paths::libraryDirectory() + "/" + PickerScreen::kClassName);
    EXPECT_EQ(Base::controllerWithCallback<PickerScreen>(nullptr)->tempPath(), folder());
}

TEST_F(VTFacebookImagePickerBaseControllerTest, OnlyPlainGraphIdsNameFiles)
{
    const fnd::Data bytes{'x'};
    struct Case {
        std::string name;
        bool stored;
    } cases[] = {
        {"1234567890", true},
        {"abc_DEF-09", true},
        {std::string(Base::kMaxFileNameLength, '7'), true},
        {std::string(Base::kMaxFileNameLength + 1, '7'), false},
        {"", false},
        {"../x", false},
        {"..", false},
        {"a/b", false},
        {".hidden", false},
        {"12 34", false},
        {"12%2F34", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Base::saveTempData(&bytes, c.name, folder()), c.stored);
    }
    EXPECT_FALSE(Base::saveTempData(nullptr, "123", folder()));
    EXPECT_EQ(filesIn(folder()).size(), 3u);
    EXPECT_FALSE(fnd::FileManager::fileExists(fnd::Paths::appendingPathComponent(fnd::Paths::libraryDirectory(), "x")));
}

TEST_F(VTFacebookImagePickerBaseControllerTest, ClearingEmptiesTheFolderAndKeepsIt)
{
    const fnd::Data bytes{'x'};
    ASSERT_TRUE(Base::saveTempData(&bytes, "1", folder()));
    ASSERT_TRUE(Base::saveTempData(&bytes, "2", folder()));
    ASSERT_TRUE(fnd::FileManager::createDirectory(folder() + "/sub/deeper"));
    Base::clearTempFiles(PickerScreen::kClassName);
    EXPECT_TRUE(fnd::FileManager::isDirectory(folder()));
    EXPECT_TRUE(filesIn(folder()).empty());
}

TEST_F(VTFacebookImagePickerBaseControllerTest, PlaceholderIsOneWhite44PixelSquare)
{
    Base::resetPlaceholderForTesting();
    gfx::ImageRef placeholder = Base::placeholderThumbnailImage();
    ASSERT_NE(placeholder, nullptr);
    EXPECT_EQ(placeholder->bitmap()->width(), 44);
    EXPECT_EQ(placeholder->bitmap()->height(), 44);
    EXPECT_EQ(placeholder->scale(), 1.0f);
    const std::vector<uint8_t> pixels = placeholder->bitmap()->pixels(gfx::AlphaInfo::PremultipliedLast);
    EXPECT_TRUE(std::all_of(pixels.begin(), pixels.end(), [](uint8_t byte) { return byte == 255; })) << "opaque white";
    EXPECT_EQ(Base::placeholderThumbnailImage(), placeholder);
}

TEST_F(VTFacebookImagePickerBaseControllerTest, PictureInFolderIsTheDecodedFileOfTheId)
{
    EXPECT_EQ(VTPictureInFolder(folder(), "42"), nullptr);
    const fnd::Data notAnImage{'<', 'h', 't', 'm', 'l', '>'};
    ASSERT_TRUE(Base::saveTempData(&notAnImage, "42", folder()));
    EXPECT_EQ(VTPictureInFolder(folder(), "42"), nullptr);
    const fnd::Data photo = FacebookFakeService::photoJPEG();
    ASSERT_TRUE(Base::saveTempData(&photo, "42", folder()));
    EXPECT_NE(VTPictureInFolder(folder(), "42"), nullptr);
    EXPECT_EQ(VTPictureInFolder(folder(), "../VTPickerBaseTestScreen/42"), nullptr);
}

TEST_F(VTFacebookImagePickerBaseControllerTest, OneDownloadPerIdUntilItEnds)
{
    auto screen = Base::controllerWithCallback<PickerScreen>(nullptr);
    std::vector<bool> arrived;
    auto finished = [&arrived](Base&, const fnd::Data* data) { arrived.push_back(data != nullptr); };
    EXPECT_TRUE(screen->startDownload("7", photoURL(), finished));
    EXPECT_FALSE(screen->startDownload("7", photoURL(), finished));
    EXPECT_EQ(screen->activeDownloads().size(), 1u);
    ASSERT_TRUE(runUntil([&] { return !arrived.empty(); })) << fake->log();
    EXPECT_EQ(arrived, std::vector<bool>{true});
    EXPECT_TRUE(screen->activeDownloads().empty());
    const std::string failing = fake->url(FacebookFakeService::kPictureCDNName, FacebookFakeService::kResetPicturePath);
    EXPECT_TRUE(screen->startDownload("7", failing, finished));
    ASSERT_TRUE(runUntil([&] { return arrived.size() == 2; })) << fake->log();
    EXPECT_EQ(arrived, (std::vector<bool>{true, false}));
}

TEST_F(VTFacebookImagePickerBaseControllerTest, TeardownCancelsEveryDownloadAndEmptiesTheFolder)
{
    const std::string held = fake->url(FacebookFakeService::kPictureCDNName, FacebookFakeService::kHeldPicturePath);
    auto screen = Base::controllerWithCallback<PickerScreen>(nullptr);
    int finishedCalls = 0;
    auto finished = [&finishedCalls](Base&, const fnd::Data*) { ++finishedCalls; };
    ASSERT_TRUE(screen->startDownload("1", held, finished));
    ASSERT_TRUE(screen->startDownload("2", held, finished));
    ASSERT_TRUE(runUntil([&] {
        return fake->heldReplies(FacebookFakeService::kPictureCDNName, FacebookFakeService::kHeldPicturePath) == 2;
    }));
    const fnd::Data bytes{'x'};
    ASSERT_TRUE(Base::saveTempData(&bytes, "3", folder()));
    std::vector<std::shared_ptr<VTDownload>> downloads;
    for (const auto& [id, download] : screen->activeDownloads())
        downloads.push_back(download);

    screen.reset();

    for (const auto& download : downloads)
        EXPECT_EQ(download->connection(), nullptr) << "cancelled";
    EXPECT_TRUE(fnd::FileManager::isDirectory(folder()));
    EXPECT_TRUE(filesIn(folder()).empty());
    fake->releaseReplies(FacebookFakeService::kPictureCDNName, FacebookFakeService::kHeldPicturePath);
    EXPECT_TRUE(downloadToEnd(photoURL()).data);
    EXPECT_EQ(finishedCalls, 0) << "the screen has gone";
}

}  // namespace
