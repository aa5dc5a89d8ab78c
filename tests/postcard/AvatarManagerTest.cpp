#include "PostcardPhotoTestSupport.h"

#include "foundation/FileManager.h"
#include "foundation/PropertyList.h"
#include "foundation/UserDefaults.h"
#include "postcard/session/PCAvatarManager.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>

using namespace postcard_test;

namespace {

class PostcardAvatarManager : public PostcardSignedInTest {
protected:
    void SetUp() override
    {
        PostcardSignedInTest::SetUp();
        (void)fnd::FileManager::removeItem(PCAvatarManager::avatarsDirectory());
        fnd::UserDefaults::standard().removeObjectForKey(PCAvatarManager::kLastUsedDefaultsKey);
    }

    // A manager with its stored photos loaded.
    std::shared_ptr<PCAvatarManager> loadedManager()
    {
        auto manager = PCAvatarManager::init();
        EXPECT_TRUE(waitFor([&] { return manager->hasLoaded(); }));
        return manager;
    }

    // Adds the picture and waits for its identifier.
    std::optional<std::string> add(PCAvatarManager& manager, const gfx::ImageRef& image)
    {
        bool called = false;
        std::optional<std::string> identifier;
        manager.addLocalAvatar(image, [&](auto result) {
            called = true;
            identifier = result;
        });
        EXPECT_TRUE(waitFor([&] { return called; }));
        return identifier;
    }

    // Every file operation queued so far has run.
    static void flushFiles()
    {
        PCAvatarManager::fileQueue()->sync([] {});
    }

    static std::vector<std::string> storedFiles()
    {
        auto names = fnd::FileManager::contentsOfDirectory(PCAvatarManager::avatarsDirectory());
        return names ? *names : std::vector<std::string>();
    }
};

TEST_F(PostcardAvatarManager, TheSamePictureTwiceIsOnePhotoOneFileOneUpload)
{
    auto manager = loadedManager();
    const auto first = add(*manager, markedImage(300, 240));
    ASSERT_TRUE(first);
    EXPECT_TRUE(std::regex_match(*first, std::regex("^[0-9]+\\.[0-9]{6}[A-Za-z]{8}$"))) << *first;
    ASSERT_TRUE(waitFor([&] { return manager->avatarReferenceForIdentifier(first).has_value(); })) << service->log();
    EXPECT_EQ(manager->avatarReferenceForSelectedIdentifier(), "avatar-ref-1");

    EXPECT_EQ(add(*manager, markedImage(300, 240)), first);
    flushFiles();
    EXPECT_EQ(manager->numberOfAvatars(), 1u);
    EXPECT_EQ(storedFiles(), std::vector<std::string>{*first + ".plist"});
    EXPECT_EQ(service->requestsTo("/photo").size(), 1u);
    const auto square = decoded(*manager->avatarAtIndex(0));
    ASSERT_TRUE(square);
    EXPECT_EQ(square->pixelWidth(), 200);
    EXPECT_EQ(square->pixelHeight(), 200);
}

TEST_F(PostcardAvatarManager, TheSelectionSurvivesAndFollowsDeletions)
{
    auto manager = loadedManager();
    // Square, so that the marker survives the fill, in three places.
    const auto a = add(*manager, markedImage(250, 250));
    const auto b = add(*manager, markedImage(250, 250, gfx::Orientation::Down));
    const auto c = add(*manager, markedImage(250, 250, gfx::Orientation::Left));
    ASSERT_TRUE(a && b && c);
    manager->selectAvatarAtIndex(*manager->indexOfAvatarForIdentifier(b));
    flushFiles();

    auto next = loadedManager();
    EXPECT_EQ(next->numberOfAvatars(), 3u);
    EXPECT_EQ(next->selectedIdentifier(), b);
    EXPECT_FALSE(next->indexOfAvatarForIdentifier(std::nullopt));
    EXPECT_FALSE(next->indexOfAvatarForIdentifier("1.000000abcdefgh"));

    next->deleteAvatarAtIndex(*next->indexOfAvatarForIdentifier(a));
    EXPECT_EQ(next->selectedIdentifier(), b);
    next->deleteAvatarAtIndex(*next->indexOfAvatarForIdentifier(b));
    EXPECT_FALSE(next->selectedIdentifier());
    EXPECT_TRUE(fnd::UserDefaults::standard().objectForKey(PCAvatarManager::kLastUsedDefaultsKey).isNull());
    flushFiles();
    EXPECT_EQ(storedFiles(), std::vector<std::string>{*c + ".plist"});
    EXPECT_EQ(loadedManager()->numberOfAvatars(), 1u);
}

TEST_F(PostcardAvatarManager, OnlyStoredPhotosOfTheRightShapeAreTaken)
{
    const std::string folder = PCAvatarManager::avatarsDirectory();
    ASSERT_TRUE(fnd::FileManager::createDirectory(folder));
    const fnd::Data jpeg = *markedImage(200, 200)->jpegRepresentation(1.0f);
    const std::string good = "1765700000.123456abcdEFGH";
    const auto write = [&](const std::string& name, const fnd::Value& value) {
        ASSERT_TRUE(fnd::PropertyList::writePropertyList(value, folder + "/" + name));
    };
    using fnd::Value;
    write(good + ".plist",
          Value::dictionary({{PCAvatarManager::kIdentifierKey, good},
                             {PCAvatarManager::kDataKey, jpeg},
                             {PCAvatarManager::kReferenceKey, "kept-ref"}}));
    const struct {
        std::string name;
        Value value;
    } crafted[] = {
        {"parent.plist",
         Value::dictionary({{PCAvatarManager::kIdentifierKey, "../x"}, {PCAvatarManager::kDataKey, jpeg}})},
        {"text.plist",
         Value::dictionary({{PCAvatarManager::kIdentifierKey, "1765700000.123456abcdEFGi"},
                            {PCAvatarManager::kDataKey, "not data"}})},
        {"list.plist", Value::array({good})},
        {"short.plist",
         Value::dictionary({{PCAvatarManager::kIdentifierKey, "1.12abcdEFGH"}, {PCAvatarManager::kDataKey, jpeg}})},
    };
    for (const auto& c : crafted)
        write(c.name, c.value);
    std::ofstream(folder + "/notes.txt") << "not a photo";
    std::ofstream(folder + "/broken.plist") << "<?xml version=\"1.0\"?><plist><dict><key>";

    auto manager = loadedManager();
    ASSERT_EQ(manager->numberOfAvatars(), 1u);
    EXPECT_EQ(manager->avatarIdentifierAtIndex(0), good);
    EXPECT_EQ(manager->avatarReferenceForIdentifier(good), "kept-ref");
    EXPECT_EQ(manager->avatarAtIndex(0), jpeg);
}

TEST_F(PostcardAvatarManager, NoFolderIsAnEmptyListUntilTheFirstSave)
{
    session->updateVerification(std::nullopt);
    auto manager = loadedManager();
    EXPECT_EQ(manager->numberOfAvatars(), 0u);
    EXPECT_FALSE(fnd::FileManager::fileExists(PCAvatarManager::avatarsDirectory()));
    const auto added = add(*manager, markedImage(300, 240));
    ASSERT_TRUE(added);
    flushFiles();
    EXPECT_EQ(storedFiles(), std::vector<std::string>{*added + ".plist"});
    // Without a verification it is saved, not uploaded; asking later still
    // tells a waiting order of the selected photo.
    std::vector<size_t> replaced;
    auto registration = manager->addObserver("avatars", PCKeyValueObservable::New,
                                             [&](auto, const PCKeyValueChange& change) { replaced = change.indexes; });
    manager->retrieveAvatarReferenceForSelectedIdentifierIfNeeded();
    ASSERT_TRUE(waitFor([&] { return !replaced.empty(); }));
    EXPECT_EQ(replaced, std::vector<size_t>{0});
    EXPECT_TRUE(service->requestsTo("/photo").empty());
}

TEST_F(PostcardAvatarManager, AStoredReferenceIsNotUploadedAgain)
{
    {
        auto manager = loadedManager();
        const auto added = add(*manager, markedImage(300, 240));
        ASSERT_TRUE(waitFor([&] { return manager->avatarReferenceForIdentifier(added).has_value(); }));
    }
    flushFiles();
    auto next = loadedManager();
    EXPECT_EQ(next->avatarReferenceForSelectedIdentifier(), "avatar-ref-1");
    EXPECT_EQ(service->requestsTo("/photo").size(), 1u);
}

TEST_F(PostcardAvatarManager, DeletingAPhotoWhileItUploadsLeavesItDeleted)
{
    service->enqueueFault("/photo", "hold");
    auto manager = loadedManager();
    int announcements = 0;
    auto registration =
        manager->addObserver("avatars", PCKeyValueObservable::New, [&](auto, const auto&) { ++announcements; });
    const auto added = add(*manager, markedImage(300, 240));
    ASSERT_TRUE(waitFor([&] { return service->requestsTo("/photo").size() == 1; }));
    manager->deleteAvatarAtIndex(0);
    service->releaseAll();
    // A second upload after the first's answer shows that answer has come and gone.
    const auto other = add(*manager, markedImage(250, 250, gfx::Orientation::Down));
    ASSERT_TRUE(waitFor([&] { return manager->avatarReferenceForIdentifier(other).has_value(); })) << service->log();
    flushFiles();
    EXPECT_EQ(announcements, 1);
    EXPECT_EQ(storedFiles(), std::vector<std::string>{*other + ".plist"});
    auto next = loadedManager();
    EXPECT_FALSE(next->indexOfAvatarForIdentifier(added));
}

}  // namespace
