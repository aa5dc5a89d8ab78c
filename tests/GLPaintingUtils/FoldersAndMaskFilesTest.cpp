#include "GLPaintingViewController/Shared/MaskFiles.h"
#include "GLPaintingViewController/Utils/ServiceUtils.h"

#include "support/TestHome.h"

#include "foundation/FileManager.h"
#include "foundation/Paths.h"
#include "foundation/StringUtils.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const MaskFile kAllMaskFiles[] = {MaskFile::CurrentMask, MaskFile::CurrentMaskImage, MaskFile::RecentMask};

void writeFile(const std::string& path)
{
    ASSERT_TRUE(fnd::FileManager::createDirectory(fnd::Paths::deletingLastPathComponent(path)));
    const std::vector<uint8_t> bytes{1, 2, 3};
    ASSERT_TRUE(fnd::FileManager::writeFileAtomically(path, bytes));
}

}  // namespace

TEST(Folders, LibraryAndDocumentsAreTheHomesFolders)
{
    EXPECT_EQ(ServiceUtils::appLibraryDir(), testing_support::testHome() + "/Library");
    EXPECT_EQ(ServiceUtils::appDocumentsDir(), testing_support::testHome() + "/Documents");
}

TEST(MaskFiles, ThePainterFilesLieInItsFolderOfTheLibrary)
{
    const std::string painter = ServiceUtils::appLibraryDir() + "/GLPaintingViewController/";
    EXPECT_EQ(maskFilePath(MaskFile::CurrentMask), painter + "UserMasks/current.msk");
    EXPECT_EQ(maskFilePath(MaskFile::CurrentMaskImage), painter + "UserMasks/current.msk.x");
    EXPECT_EQ(maskFilePath(MaskFile::RecentMask), painter + "SystemMasks/recent.msk");
    EXPECT_EQ(k_Need_To_Load_Undo, "k_Need_To_Load_Undo");
    EXPECT_EQ(k_Current_Undo_Index, "k_Current_Undo_Index");
}

TEST(MaskFiles, DeletingRemovesThePaintedFilesAndAMissingOneIsNoError)
{
    const std::string painter =
        fnd::Paths::appendingPathComponent(ServiceUtils::appLibraryDir(), kGLPaintingFolderName);
    // None there yet: nothing to report and nothing made on the way.
    for (MaskFile file : kAllMaskFiles) {
        auto deleted = deleteMaskFile(file);
        EXPECT_TRUE(deleted) << maskFilePath(file) << ": " << deleted.error().localizedDescription();
    }
    EXPECT_FALSE(fnd::FileManager::fileExists(painter));

    for (MaskFile file : kAllMaskFiles)
        writeFile(maskFilePath(file));
    const std::string unrelated = fnd::Paths::appendingPathComponent(
        fnd::Paths::appendingPathComponent(painter, kUserMasksFolderName), "mask1.msk");
    writeFile(unrelated);
    for (MaskFile file : kAllMaskFiles) {
        EXPECT_TRUE(deleteMaskFile(file));
        EXPECT_FALSE(fnd::FileManager::fileExists(maskFilePath(file))) << maskFilePath(file);
    }
    EXPECT_TRUE(fnd::FileManager::fileExists(unrelated)) << "only the three files go";
}

TEST(MaskFiles, AFolderInTheMasksPlaceIsKeptAndReported)
{
    const std::string path = maskFilePath(MaskFile::RecentMask);
    writeFile(fnd::Paths::appendingPathComponent(path, "inside"));
    auto deleted = deleteMaskFile(MaskFile::RecentMask);
    ASSERT_FALSE(deleted);
    EXPECT_TRUE(fnd::containsString(deleted.error().localizedDescription(), path))
        << deleted.error().localizedDescription();
    EXPECT_TRUE(fnd::FileManager::fileExists(fnd::Paths::appendingPathComponent(path, "inside")));
}
