#include "FileListWPreview/OneFile.h"
#include "FileListWPreview/VTiPhoneOSFileExtensions.h"

#include "foundation/DateFormatter.h"
#include "foundation/FileManager.h"
#include "foundation/Paths.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

std::string freshFolder(const std::string& name)
{
    std::string folder = fnd::Paths::appendingPathComponent(fnd::Paths::temporaryDirectory(), name);
    fnd::FileManager::removeItem(folder);
    fnd::FileManager::createDirectory(folder);
    return folder;
}

void writeFile(const std::string& folder, const std::string& name, size_t bytes = 1)
{
    ASSERT_TRUE(fnd::FileManager::writeFileAtomically(fnd::Paths::appendingPathComponent(folder, name),
                                                      std::string(bytes, 'x')));
}

std::vector<std::string> names(const std::vector<OneFile>& files)
{
    std::vector<std::string> out;
    for (const auto& f : files)
        out.push_back(f.filename);
    return out;
}

TEST(FileList, ListsOnlyMaskedFilesSortedIgnoringCase)
{
    std::string folder = freshFolder("listing");
    for (const char* name : {"a.JPG", "b.txt", "c", "C.jpg", "b.jpg"})
        writeFile(folder, name);
    fnd::FileManager::createDirectory(fnd::Paths::appendingPathComponent(folder, "sub.jpg"));

    auto files = fileList(folder, std::string(K_SUPPORTED_IMAGE_EXT_COMMA_SEPAR_LIST));
    EXPECT_EQ(names(files), (std::vector<std::string>{"a.JPG", "b.jpg", "C.jpg"}));
    EXPECT_EQ(files[0].filetype, "JPG");
    EXPECT_FALSE(files[0].dir);

    // Without a mask every file is listed; a name without "." is its own type.
    auto all = fileList(folder, std::nullopt);
    EXPECT_EQ(names(all), (std::vector<std::string>{"a.JPG", "b.jpg", "b.txt", "c", "C.jpg"}));
    EXPECT_EQ(all[3].filetype, "c");
}

TEST(FileList, ASaveCutShortByACrashIsNotListed)
{
    std::string folder = freshFolder("crashed");
    writeFile(folder, "IMG_1.jpg");
    // A saver killed with its picture written but not yet named leaves its
    // hidden temporary behind until the next start.
    pid_t saver = fork();
    ASSERT_GE(saver, 0);
    if (saver == 0) {
        fnd::FileManager::setUnnamedTemporaryFilesEnabledForTesting(false);
        fnd::FileManager::setAtomicWriteHookForTesting(
            [](fnd::FileManager::AtomicWriteStage stage, const std::string&) {
                if (stage == fnd::FileManager::AtomicWriteStage::Commit)
                    raise(SIGKILL);
                return 0;
            });
        (void)fnd::FileManager::writeNumberedFile(folder, "IMG_", ".jpg", fnd::Data(100, 0xFF));
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(saver, &status, 0), saver);
    ASSERT_TRUE(WIFSIGNALED(status));
    ASSERT_EQ(countDir(folder), 2) << "the saver left no temporary";

    EXPECT_EQ(names(fileList(folder, std::nullopt)), std::vector<std::string>{"IMG_1.jpg"});
    EXPECT_EQ(names(fileList(folder, std::string(K_SUPPORTED_IMAGE_EXT_COMMA_SEPAR_LIST))),
              std::vector<std::string>{"IMG_1.jpg"});
}

TEST(FileList, EntryCarriesSizeAndFormattedDate)
{
    std::string folder = freshFolder("sizes");
    writeFile(folder, "p.png", 10239);
    std::string path = fnd::Paths::appendingPathComponent(folder, "p.png");
    auto attributes = fnd::FileManager::attributesOfItem(path);
    ASSERT_TRUE(attributes);

    auto files = fileList(folder, std::string("png"));
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].filesize, 10239);
    EXPECT_EQ(files[0].date, fnd::DateFormatter("MMM dd HH:mm").stringFromDate(attributes->modificationDate));
    EXPECT_EQ(files[0].date.size(), 12u);
}

TEST(FileList, UnreadableFolderListsAndCountsNothing)
{
    std::string missing = fnd::Paths::appendingPathComponent(fnd::Paths::temporaryDirectory(), "no-such-folder");
    EXPECT_TRUE(fileList(missing, std::nullopt).empty());
    EXPECT_EQ(countDir(missing), 0);

    std::string folder = freshFolder("counted");
    writeFile(folder, "x");
    fnd::FileManager::createDirectory(fnd::Paths::appendingPathComponent(folder, "y"));
    EXPECT_EQ(countDir(folder), 2);
    EXPECT_EQ(countDir(fnd::Paths::appendingPathComponent(folder, "x")), 0);
}

TEST(FileList, ComparatorPutsFoldersFirst)
{
    OneFile folder{"z", "dir", "", 0, true};
    OneFile file{"a.jpg", "jpg", "", 0, false};
    EXPECT_LT(fileComparator(folder, file, nullptr), 0);
    EXPECT_GT(fileComparator(file, folder, nullptr), 0);
    EXPECT_EQ(fileComparator(file, OneFile{"A.JPG", "JPG", "", 0, false}, nullptr), 0);
}

TEST(FileExtensions, JoinedFormsMatchTheLists)
{
    EXPECT_EQ(VTiPhoneOSFileExtensions::string_with_supported_video_file_extensions(), "mp4,mov,m4v");
    EXPECT_EQ(VTiPhoneOSFileExtensions::supported_audio_file_extensions().size(), 15u);
    EXPECT_EQ(VTiPhoneOSFileExtensions::string_with_supported_audio_file_extensions(),
              "mp3,aiff,aif,aifc,m4a,m4b,m4p,m4v,m4r,3gp,mp4,aac,aa,wav,wv");
}

}  // namespace
