#include "LibraryFixture.h"
#include "OpenWatch.h"

#include "services/AssetsLibrary.h"

#include "support/TestHome.h"

#include "graphics/ImageMetadata.h"

#include "foundation/FileManager.h"
#include "foundation/Paths.h"
#include "foundation/RunLoop.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace {

using services_test::LibraryFixture;

struct AssetAnswer {
    std::shared_ptr<svc::Asset> asset;
    std::optional<fnd::Error> error;
    bool answered = false;
};

AssetAnswer askFor(const svc::AssetsLibrary& library, const std::string& urlText)
{
    auto answer = std::make_shared<AssetAnswer>();
    auto url = fnd::URL::parse(urlText);
    EXPECT_TRUE(url) << urlText;
    if (!url)
        return {};
    library.assetForURL(
        *url,
        [answer](std::shared_ptr<svc::Asset> asset) {
            answer->asset = std::move(asset);
            answer->answered = true;
        },
        [answer](const fnd::Error& error) {
            answer->error = error;
            answer->answered = true;
        });
    EXPECT_FALSE(answer->answered) << "answered inside the call: " << urlText;
    EXPECT_TRUE(fnd::RunLoop::main().runUntil([&] { return answer->answered; }, 10)) << urlText;
    return *answer;
}

fnd::Result<fnd::URL> save(const svc::AssetsLibrary& library, gfx::BitmapRef bitmap, fnd::Value metadata)
{
    std::optional<fnd::Result<fnd::URL>> result;
    library.writeImageToSavedPhotosAlbum(std::move(bitmap), std::move(metadata),
                                         [&](const fnd::Result<fnd::URL>& written) { result = written; });
    EXPECT_TRUE(fnd::RunLoop::main().runUntil([&] { return result.has_value(); }, 10));
    return result ? *result : fnd::Result<fnd::URL>(fnd::Error::make("test", 0, "no answer"));
}

TEST(AssetsLibraryTest, AnAssetCarriesItsFilesMetadata)
{
    LibraryFixture fixture;
    svc::AssetsLibrary library(fixture.root);
    AssetAnswer answer = askFor(library, fnd::URL::fileURLWithPath(fixture.path("a.jpg")).absoluteString());
    ASSERT_TRUE(answer.asset) << (answer.error ? answer.error->localizedDescription() : "");
    const fnd::Value& metadata = answer.asset->defaultRepresentation().metadata();
    EXPECT_EQ(metadata["Orientation"].integerValue(), 6);
    EXPECT_EQ(metadata["{TIFF}"]["Orientation"].integerValue(), 6);
    EXPECT_EQ(metadata["PixelWidth"].integerValue(), 40);
    EXPECT_EQ(answer.asset->defaultRepresentation().filename(), "a.jpg");

    AssetAnswer png = askFor(library, fnd::URL::fileURLWithPath(fixture.path("sub/b.png")).absoluteString());
    ASSERT_TRUE(png.asset);
    EXPECT_EQ(png.asset->defaultRepresentation().metadata()["PixelWidth"].integerValue(), 8);
    EXPECT_EQ(png.asset->defaultRepresentation().metadata()["PixelHeight"].integerValue(), 6);
}

TEST(AssetsLibraryTest, AReferenceOutsideTheLibraryIsRefusedBeforeAnyFileIsOpened)
{
    LibraryFixture fixture;
    svc::AssetsLibrary library(fixture.root);
    struct Case {
        std::string url;
        std::string watched;
    };
    const Case cases[] = {
        {fnd::URL::fileURLWithPath(fixture.outsidePicture).absoluteString(), fixture.outsidePicture},
        {fnd::URL::fileURLWithPath(fixture.root).absoluteString() + "/sub/../../" +
             fnd::Paths::lastPathComponent(fnd::Paths::deletingLastPathComponent(fixture.outsidePicture)) +
             "/secret.jpg",
         fixture.outsidePicture},
        {fnd::URL::fileURLWithPath(fixture.path("outside.jpg")).absoluteString(), fixture.outsidePicture},
        {"http://example.com/a.jpg", fixture.path("a.jpg")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        services_test::OpenWatch watch(c.watched);
        ASSERT_TRUE(watch.watching()) << c.watched;
        AssetAnswer answer = askFor(library, c.url);
        EXPECT_FALSE(answer.asset);
        ASSERT_TRUE(answer.error);
        EXPECT_EQ(answer.error->domain, "ALAssetsLibraryErrorDomain");
        EXPECT_FALSE(watch.wasOpened());
    }
    // A FIFO inside is no picture: refused at once, not waited on.
    AssetAnswer pipe = askFor(library, fnd::URL::fileURLWithPath(fixture.path("pipe.jpg")).absoluteString());
    EXPECT_TRUE(pipe.error);
}

TEST(AssetsLibraryTest, ASaveWritesANewJPEGWithItsMetadataAndNeverReplacesAFile)
{
    std::string root = testing_support::makeTempFolder("album");
    svc::AssetsLibrary library(root);
    fnd::Data existing{'k', 'e', 'e', 'p'};
    services_test::writeBytes(root + "/IMG_1.jpg", existing);

    fnd::Value gps =
        fnd::Value::dictionary({{"Latitude", 48.5}, {"LatitudeRef", "N"}, {"Longitude", 9.25}, {"LongitudeRef", "E"}});
    auto url = save(library, services_test::solidBitmap(20, 10, 0x00ff00), fnd::Value::dictionary({{"{GPS}", gps}}));
    ASSERT_TRUE(url.ok()) << url.error().localizedDescription();
    EXPECT_EQ(url->filePath(), root + "/IMG_2.jpg");
    EXPECT_EQ(*fnd::FileManager::readFile(root + "/IMG_1.jpg"), existing);

    auto bytes = fnd::FileManager::readFile(root + "/IMG_2.jpg");
    ASSERT_TRUE(bytes.ok());
    auto metadata = gfx::ImageMetadata::read(*bytes);
    ASSERT_TRUE(metadata.ok());
    EXPECT_DOUBLE_EQ((*metadata)["{GPS}"]["Latitude"].doubleValue(), 48.5);
    EXPECT_EQ((*metadata)["{GPS}"]["LongitudeRef"].string(), "E");
    EXPECT_EQ((*metadata)["PixelWidth"].integerValue(), 20);
}

TEST(AssetsLibraryTest, AFailedSaveIsAnErrorAndLeavesNoFileOrClaim)
{
    std::string root = testing_support::makeTempFolder("full");
    svc::AssetsLibrary library(root);
    auto previous = fnd::FileManager::setAtomicWriteHookForTesting(
        [](fnd::FileManager::AtomicWriteStage stage, const std::string&) {
            return stage == fnd::FileManager::AtomicWriteStage::Write ? ENOSPC : 0;
        });
    auto url = save(library, services_test::solidBitmap(20, 10, 0x00ff00), fnd::Value());
    fnd::FileManager::setAtomicWriteHookForTesting(previous);
    ASSERT_FALSE(url.ok());
    EXPECT_EQ(url.error().code, svc::AssetsLibrary::WriteDiskSpaceError) << url.error().localizedDescription();
    EXPECT_TRUE(fnd::FileManager::contentsOfDirectory(root)->empty());
}

TEST(AssetsLibraryTest, ThePlainAlbumSaveWritesThePictureUprightWithoutMetadata)
{
    std::string picturesFolder = svc::AssetsLibrary().rootPath();
    auto bitmap = services_test::solidBitmap(30, 10, 0xffffff);
    std::optional<fnd::Result<fnd::URL>> result;
    svc::imageWriteToSavedPhotosAlbum(gfx::Image::make(bitmap, 1, gfx::Orientation::Right),
                                      [&](const fnd::Result<fnd::URL>& written) { result = written; });
    ASSERT_TRUE(fnd::RunLoop::main().runUntil([&] { return result.has_value(); }, 10));
    ASSERT_TRUE(result->ok());
    auto path = (*result)->filePath();
    ASSERT_TRUE(path);
    EXPECT_EQ(fnd::Paths::deletingLastPathComponent(*path), picturesFolder);
    auto info = gfx::readImageInfo(*fnd::FileManager::readFile(*path));
    ASSERT_TRUE(info.ok());
    EXPECT_EQ(info->width, 10);
    EXPECT_EQ(info->height, 30);
    EXPECT_EQ(info->orientation, gfx::Orientation::Up);
    ASSERT_TRUE(fnd::FileManager::removeItem(*path));
}

}  // namespace
