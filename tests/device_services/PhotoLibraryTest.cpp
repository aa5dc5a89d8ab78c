#include "LibraryFixture.h"

#include "services/PhotoLibrary.h"

#include "support/LogCapture.h"
#include "support/SettingsFile.h"
#include "support/TestHome.h"

#include "foundation/FileManager.h"
#include "foundation/Paths.h"
#include "foundation/RunLoop.h"
#include "foundation/Thread.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using services_test::LibraryFixture;

std::vector<std::string> namesOf(const svc::PhotoAlbum& album)
{
    std::vector<std::string> names;
    for (const auto& picture : album.pictures)
        names.push_back(picture.name);
    return names;
}

void setModificationTime(const std::string& path, time_t seconds)
{
    timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

TEST(PhotoLibraryTest, ScansPicturesByTheirBytesAndSkipsWhatIsNotOneOrNotInside)
{
    LibraryFixture library;
    std::vector<svc::PhotoAlbum> albums = svc::PhotoLibrary::scan(library.root);

    ASSERT_EQ(albums.size(), 2u);
    EXPECT_EQ(albums[0].name, fnd::Paths::lastPathComponent(library.root));
    EXPECT_EQ(albums[0].path, library.root);
    EXPECT_EQ(albums[1].name, "sub");
    EXPECT_EQ(namesOf(albums[1]), std::vector<std::string>{"b.png"});
    // The FIFO is skipped without hanging the scan; the outside link, the
    // hidden picture and the text are left out; the truncated JPEG starts like one.
    std::vector<std::string> root = namesOf(albums[0]);
    std::sort(root.begin(), root.end());
    EXPECT_EQ(root, (std::vector<std::string>{"a.jpg", "broken.jpg"}));
}

TEST(PhotoLibraryTest, PicturesAreNewestFirstThenByNameAndLinksInsideAreFollowedOnce)
{
    std::string root = testing_support::makeTempFolder("order");
    auto jpeg = services_test::jpegOf(*services_test::solidBitmap(4, 4, 0x808080));
    for (const char* name : {"old.jpg", "new-b.jpg", "new-a.jpg"})
        services_test::writeBytes(root + "/" + name, jpeg);
    setModificationTime(root + "/old.jpg", 1'000'000);
    setModificationTime(root + "/new-a.jpg", 2'000'000);
    setModificationTime(root + "/new-b.jpg", 2'000'000);
    // A picture without an image extension is still one; a name ending in .png that is not is not.
    services_test::writeBytes(root + "/no-extension", jpeg);
    services_test::writeBytes(root + "/fake.png", fnd::Data(64, 'x'));
    setModificationTime(root + "/no-extension", 500'000);
    // A link inside the library is followed; one looping back up is not scanned twice.
    ASSERT_TRUE(fnd::FileManager::createDirectory(root + "/Trips/2012"));
    services_test::writeBytes(root + "/Trips/2012/beach.jpg", jpeg);
    ASSERT_EQ(symlink((root + "/Trips").c_str(), (root + "/Trips/2012/up").c_str()), 0);
    ASSERT_EQ(symlink((root + "/old.jpg").c_str(), (root + "/Trips/again.jpg").c_str()), 0);

    auto albums = svc::PhotoLibrary::scan(root);
    ASSERT_EQ(albums.size(), 3u);
    EXPECT_EQ(namesOf(albums[0]), (std::vector<std::string>{"new-a.jpg", "new-b.jpg", "old.jpg", "no-extension"}));
    EXPECT_EQ(albums[1].name, "Trips");
    EXPECT_EQ(namesOf(albums[1]), std::vector<std::string>{"again.jpg"});
    EXPECT_EQ(albums[2].name, "Trips/2012");
    EXPECT_EQ(namesOf(albums[2]), std::vector<std::string>{"beach.jpg"});
}

TEST(PhotoLibraryTest, TheLibraryIsThePicturesFolderUnlessTheSettingNamesOneAndScansRunOffTheMainThread)
{
    EXPECT_EQ(svc::PhotoLibrary::rootPath(), fnd::Paths::picturesDirectory());
    std::string chosen = testing_support::makeTempFolder("chosen") + "/Photos";
    testing_support::writeSettingsFile("photo_library = " + chosen + "\n");
    EXPECT_EQ(svc::PhotoLibrary::rootPath(), chosen);
    EXPECT_TRUE(fnd::FileManager::isDirectory(chosen));
    const std::string blocked = testing_support::makeTempFolder("blocked") + "/Photos";
    ASSERT_TRUE(fnd::FileManager::writeFileAtomically(blocked, "a file where the folder goes"));
    testing_support::writeSettingsFile("photo_library = " + blocked + "\n");
    testing_support::LogCapture log;
    EXPECT_EQ(svc::PhotoLibrary::rootPath(), blocked) << "an empty library, not another folder";
    EXPECT_EQ(log.count("the photo library cannot be made: "), 1u) << log.text();
    EXPECT_TRUE(log.contains(blocked)) << log.text();
    testing_support::writeSettingsFile("");

    LibraryFixture library;
    std::optional<std::vector<svc::PhotoAlbum>> albums;
    svc::PhotoLibrary::scanInBackground(library.root, [&](std::vector<svc::PhotoAlbum> found) {
        EXPECT_TRUE(fnd::Thread::isMainThread());
        albums = std::move(found);
    });
    EXPECT_FALSE(albums) << "answered inside the call";
    ASSERT_TRUE(fnd::RunLoop::main().runUntil([&] { return albums.has_value(); }, 10));
    EXPECT_EQ(albums->size(), 2u);
}

}  // namespace
