#include "network/CredentialStorage.h"

#include "foundation/FileManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>

namespace {

using net::CredentialStorage;
using net::HTTPCredentials;
using net::ProtectionSpace;

TEST(CredentialStorageTest, EachProtectionSpaceHasItsOwnDefaultCredential)
{
    auto storage = CredentialStorage::memory();
    const auto space = ProtectionSpace::server("h.test", 80, "http", "photos");
    ASSERT_TRUE(storage->setDefaultCredential(HTTPCredentials{"user", "pass", std::nullopt}, space));
    ASSERT_TRUE(storage->setDefaultCredential(HTTPCredentials{"proxy", "secret", "WORK"},
                                              ProtectionSpace::proxy("h.test", 80, "photos")));
    EXPECT_EQ(storage->defaultCredential(space)->username, "user");
    EXPECT_EQ(storage->defaultCredential(ProtectionSpace::proxy("h.test", 80, "photos"))->domain, "WORK");
    // Any part of the space that differs is another space.
    for (const auto& other : {ProtectionSpace::server("h.test", 443, "http", "photos"),
                              ProtectionSpace::server("h.test", 80, "https", "photos"),
                              ProtectionSpace::server("g.test", 80, "http", "photos"),
                              ProtectionSpace::server("h.test", 80, "http", "other"),
                              ProtectionSpace::server("h.test", 80, "http", std::nullopt)})
        EXPECT_FALSE(storage->defaultCredential(other)) << other.key();
    ASSERT_TRUE(storage->removeDefaultCredential(space));
    EXPECT_FALSE(storage->defaultCredential(space));
}

TEST(CredentialStorageTest, ThePermanentStoreIsAPrivateFileThatSurvivesARestart)
{
    const std::string path = CredentialStorage::defaultFilePath();
    std::filesystem::remove(path);
    const auto space = ProtectionSpace::server("h.test", 0, "https", std::nullopt);
    {
        auto storage = CredentialStorage::permanent(path);
        ASSERT_TRUE(storage->setDefaultCredential(HTTPCredentials{"user", "pass", std::nullopt}, space));
    }
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u) << "passwords are for the user's eyes only";

    auto restarted = CredentialStorage::permanent(path);
    ASSERT_TRUE(restarted->defaultCredential(space));
    EXPECT_EQ(restarted->defaultCredential(space)->password, "pass");
    ASSERT_TRUE(restarted->removeDefaultCredential(space));
    EXPECT_FALSE(CredentialStorage::permanent(path)->defaultCredential(space)) << "a removal is saved too";
}

TEST(CredentialStorageTest, ADamagedFileIsSetAsideAndReadAsEmpty)
{
    const std::string path = CredentialStorage::defaultFilePath();
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::filesystem::remove(path + ".corrupt");
    std::ofstream(path) << "<plist><dict><key>x";
    auto storage = CredentialStorage::permanent(path);
    EXPECT_FALSE(storage->defaultCredential(ProtectionSpace::server("h.test", 0, "http", std::nullopt)));
    EXPECT_TRUE(std::filesystem::exists(path + ".corrupt")) << "the damaged file is kept aside, not lost";
    ASSERT_TRUE(storage->setDefaultCredential(HTTPCredentials{"u", "p", std::nullopt},
                                              ProtectionSpace::server("h.test", 0, "http", std::nullopt)));
    EXPECT_TRUE(CredentialStorage::permanent(path)->defaultCredential(
        ProtectionSpace::server("h.test", 0, "http", std::nullopt)));
}

}  // namespace
