#include "foundation/FileManager.h"
#include "foundation/Paths.h"
#include "support/ScopedEnvironment.h"
#include "support/ScopedFileHooks.h"
#include "support/TestHome.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <optional>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

using fnd::FileManager;
using fnd::Paths;

namespace {

std::string readText(const std::string& path)
{
    auto text = FileManager::readTextFile(path);
    EXPECT_TRUE(text.ok()) << path;
    return text.ok() ? *text : std::string();
}

std::vector<std::string> listing(const std::string& folder)
{
    auto names = FileManager::contentsOfDirectory(folder);
    EXPECT_TRUE(names.ok()) << folder;
    return names.ok() ? *names : std::vector<std::string>{};
}

using ScopedAtomicHook = testing_support::ScopedAtomicWriteHook;

}  // namespace

TEST(Paths, TheNumberOfANumberedFileNameIsItsDigitsAlone)
{
    const struct {
        const char* name;
        std::optional<int> number;
    } cases[] = {
        {"undo_12.dat", 12},
        {"undo_0.dat", 0},
        {"undo_007.dat", 7},
        {"undo_.dat", std::nullopt},
        {"undo_-1.dat", std::nullopt},
        {"undo_+1.dat", std::nullopt},
        {"undo_1x.dat", std::nullopt},
        {"undo_1.dat.bak", std::nullopt},
        {"my_undo_3.dat", std::nullopt},
        {"undo_99999999999.dat", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Paths::numberInFileName(c.name, "undo_", ".dat"), c.number) << c.name;
}

TEST(Paths, StandardFoldersLiveUnderKestrovaHomeAndFollowItsChanges)
{
    const std::string home = testing_support::testHome();
    EXPECT_EQ(Paths::libraryDirectory(), home + "/Library");
    EXPECT_EQ(Paths::cachesDirectory(), home + "/Library/Caches");
    EXPECT_EQ(Paths::preferencesDirectory(), home + "/Preferences");
    EXPECT_EQ(Paths::documentsDirectory(), home + "/Documents");
    EXPECT_EQ(Paths::temporaryDirectory(), home + "/tmp");
    for (const std::string& folder :
         {Paths::libraryDirectory(), Paths::cachesDirectory(), Paths::preferencesDirectory(),
          Paths::documentsDirectory(), Paths::temporaryDirectory()})
        EXPECT_TRUE(FileManager::isDirectory(folder)) << folder;

    std::string other = testing_support::makeTempFolder("otherhome");
    testing_support::ScopedEnvironment env("KESTROVA_HOME", other + "/");
    EXPECT_EQ(Paths::libraryDirectory(), other + "/Library");
    EXPECT_EQ(Paths::documentsDirectory(), other + "/Documents");
}

TEST(Paths, WithoutKestrovaHomeTheFoldersFollowTheDesktopConventions)
{
    std::string root = testing_support::makeTempFolder("xdg");
    testing_support::ScopedEnvironment noHome("KESTROVA_HOME", std::nullopt);
    testing_support::ScopedEnvironment home("HOME", root + "/home");
    testing_support::ScopedEnvironment data("XDG_DATA_HOME", root + "/data");
    testing_support::ScopedEnvironment config("XDG_CONFIG_HOME", root + "/config");
    testing_support::ScopedEnvironment tmp("TMPDIR", root + "/tmp");
    testing_support::ScopedEnvironment pictures("XDG_PICTURES_DIR", root + "/pics");
    ASSERT_TRUE(FileManager::createDirectory(root + "/tmp"));

    EXPECT_EQ(Paths::libraryDirectory(), root + "/data/kestrova");
    EXPECT_EQ(Paths::cachesDirectory(), root + "/data/kestrova/Caches");
    EXPECT_EQ(Paths::preferencesDirectory(), root + "/config/kestrova");
    EXPECT_EQ(Paths::documentsDirectory(), root + "/pics/Kestrova");
    EXPECT_EQ(Paths::temporaryDirectory(), root + "/tmp/kestrova-" + std::to_string(geteuid()));

    {
        // No variable: the desktop's user-dirs file names the pictures folder.
        testing_support::ScopedEnvironment noPictures("XDG_PICTURES_DIR", std::nullopt);
        ASSERT_TRUE(FileManager::createDirectory(root + "/config"));
        ASSERT_TRUE(FileManager::writeFileAtomically(root + "/config/user-dirs.dirs",
                                                     "# comment\nXDG_PICTURES_DIR=\"$HOME/Bilder\"\n"));
        EXPECT_EQ(Paths::documentsDirectory(), root + "/home/Bilder/Kestrova");
        // Neither: ~/Pictures. Relative XDG values are ignored.
        ASSERT_TRUE(FileManager::removeItem(root + "/config/user-dirs.dirs"));
        testing_support::ScopedEnvironment relativeData("XDG_DATA_HOME", "relative/data");
        EXPECT_EQ(Paths::documentsDirectory(), root + "/home/Pictures/Kestrova");
        EXPECT_EQ(Paths::libraryDirectory(), root + "/home/.local/share/kestrova");
    }
}

TEST(Paths, PicturesFolderIsTheDesktopsOwnWithoutTheApplicationsName)
{
    std::string root = testing_support::makeTempFolder("pictures");
    ASSERT_TRUE(FileManager::createDirectory(root + "/config"));
    testing_support::ScopedEnvironment home("HOME", root + "/home");
    testing_support::ScopedEnvironment config("XDG_CONFIG_HOME", root + "/config");
    struct Case {
        const char* name;
        std::optional<std::string> kestrovaHome;
        std::optional<std::string> variable;
        std::optional<std::string> userDirsFile;
        std::string expected;
    };
    const Case cases[] = {
        {"the variable wins", std::nullopt, root + "/pics/", "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n", root + "/pics"},
        {"the user-dirs file", std::nullopt, std::nullopt, "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n",
         root + "/home/Bilder"},
        {"neither", std::nullopt, std::nullopt, std::nullopt, root + "/home/Pictures"},
        {"a test home", root + "/test", root + "/pics", std::nullopt, root + "/test/Pictures"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::ScopedEnvironment kestrovaHome("KESTROVA_HOME", c.kestrovaHome);
        testing_support::ScopedEnvironment pictures("XDG_PICTURES_DIR", c.variable);
        std::string userDirs = root + "/config/user-dirs.dirs";
        if (c.userDirsFile)
            ASSERT_TRUE(FileManager::writeFileAtomically(userDirs, *c.userDirsFile));
        else
            (void)FileManager::removeItem(userDirs);
        EXPECT_EQ(Paths::picturesDirectory(), c.expected);
        EXPECT_TRUE(FileManager::isDirectory(c.expected)) << "created when missing";
    }
}

TEST(Paths, TemporaryFolderIsPrivateAndRefusesAPlantedLink)
{
    std::string root = testing_support::makeTempFolder("tmpdir");
    testing_support::ScopedEnvironment noHome("KESTROVA_HOME", std::nullopt);
    testing_support::ScopedEnvironment tmp("TMPDIR", root);
    std::string expected = root + "/kestrova-" + std::to_string(geteuid());

    std::string folder = Paths::temporaryDirectory();
    EXPECT_EQ(folder, expected);
    struct stat info {};
    ASSERT_EQ(lstat(folder.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    // A folder of ours that was left open to others is closed again.
    ASSERT_EQ(chmod(folder.c_str(), 0755), 0);
    EXPECT_EQ(Paths::temporaryDirectory(), expected);
    ASSERT_EQ(lstat(folder.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    // Someone else's link in its place must not be followed.
    ASSERT_TRUE(FileManager::removeItem(expected));
    std::string elsewhere = testing_support::makeTempFolder("elsewhere");
    ASSERT_EQ(symlink(elsewhere.c_str(), expected.c_str()), 0);
    std::string replacement = Paths::temporaryDirectory();
    EXPECT_NE(replacement, expected);
    EXPECT_NE(replacement, elsewhere);
    ASSERT_EQ(lstat(replacement.c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_EQ(Paths::temporaryDirectory(), replacement) << "the fallback folder is kept for the process";
}

TEST(Paths, PathComponentHelpers)
{
    struct Case {
        std::string path, last, parent, extension, withoutExtension;
    };
    const Case cases[] = {
        {"/a/b/photo.JPG", "photo.JPG", "/a/b", "JPG", "/a/b/photo"},
        {"photo.tar.gz", "photo.tar.gz", "", "gz", "photo.tar"},
        {"/a/folder/", "folder", "/a", "", "/a/folder"},
        {"/a/.hidden", ".hidden", "/a", "", "/a/.hidden"},
        {"/file", "file", "/", "", "/file"},
        {"/", "/", "/", "", "/"},
        {"undo_3.dat", "undo_3.dat", "", "dat", "undo_3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(Paths::lastPathComponent(c.path), c.last);
        EXPECT_EQ(Paths::deletingLastPathComponent(c.path), c.parent);
        EXPECT_EQ(Paths::pathExtension(c.path), c.extension);
        EXPECT_EQ(Paths::deletingPathExtension(c.path), c.withoutExtension);
    }
    EXPECT_EQ(Paths::appendingPathComponent("/lib/", "/x.dat"), "/lib/x.dat");
    EXPECT_EQ(Paths::appendingPathComponent("/lib", "a/b"), "/lib/a/b");
    EXPECT_EQ(Paths::appendingPathComponent("", "a"), "a");
    testing_support::ScopedEnvironment home("HOME", "/home/someone");
    EXPECT_EQ(Paths::expandingTildeInPath("~/Library"), "/home/someone/Library");
    EXPECT_EQ(Paths::expandingTildeInPath("~"), "/home/someone");
    EXPECT_EQ(Paths::expandingTildeInPath("/x/~"), "/x/~");
    EXPECT_EQ(Paths::abbreviatingWithTildeInPath("/home/someone/Pictures/Kestrova"), "~/Pictures/Kestrova");
    EXPECT_EQ(Paths::abbreviatingWithTildeInPath("/home/someone"), "~");
    EXPECT_EQ(Paths::abbreviatingWithTildeInPath("/home/someoneelse/x"), "/home/someoneelse/x");
    EXPECT_EQ(Paths::abbreviatingWithTildeInPath("/srv/photos"), "/srv/photos");
}

TEST(FileManager, FolderOperationsEndToEnd)
{
    std::string root = testing_support::makeTempFolder("fm");
    std::string nested = root + "/a/b/c";
    ASSERT_TRUE(FileManager::createDirectory(nested));
    EXPECT_TRUE(FileManager::createDirectory(nested)) << "an existing folder is fine with intermediates";
    auto again = FileManager::createDirectory(nested, false);
    ASSERT_FALSE(again);
    EXPECT_EQ(again.error().code, FileManager::WriteFileExistsError);
    EXPECT_FALSE(FileManager::createDirectory(root + "/x/y", false)) << "no parent, no intermediates";

    ASSERT_TRUE(FileManager::writeFileAtomically(root + "/a/z.txt", "zz"));
    ASSERT_TRUE(FileManager::writeFileAtomically(root + "/a/.hidden", ""));
    ASSERT_TRUE(FileManager::writeFileAtomically(nested + "/deep.bin", "0123456789"));
    EXPECT_EQ(listing(root + "/a"), (std::vector<std::string>{".hidden", "b", "z.txt"}));

    bool isDir = true;
    EXPECT_TRUE(FileManager::fileExists(root + "/a/z.txt", &isDir));
    EXPECT_FALSE(isDir);
    EXPECT_TRUE(FileManager::fileExists(root + "/a/b", &isDir));
    EXPECT_TRUE(isDir);
    EXPECT_FALSE(FileManager::fileExists(root + "/missing", &isDir));
    EXPECT_FALSE(FileManager::createDirectory(root + "/a/z.txt")) << "a file is in the way";

    auto attributes = FileManager::attributesOfItem(nested + "/deep.bin");
    ASSERT_TRUE(attributes);
    EXPECT_EQ(attributes->type, fnd::FileType::Regular);
    EXPECT_EQ(attributes->size, 10u);
    EXPECT_LT(std::abs(attributes->modificationDate.timeIntervalSince(fnd::Date::now())), 60.0);
    fnd::Value dict = attributes->dictionary();
    EXPECT_EQ(dict[FileManager::kFileTypeKey].string(), FileManager::kFileTypeRegular);
    EXPECT_EQ(dict[FileManager::kFileSizeKey].integerValue(), 10);
    EXPECT_EQ(FileManager::attributesOfItem(root + "/a")->type, fnd::FileType::Directory);

    // Copy a tree, then move it; neither replaces an existing destination.
    ASSERT_TRUE(FileManager::copyItem(root + "/a", root + "/copy"));
    EXPECT_EQ(readText(root + "/copy/b/c/deep.bin"), "0123456789");
    EXPECT_EQ(readText(root + "/a/b/c/deep.bin"), "0123456789");
    auto copyOver = FileManager::copyItem(root + "/a/z.txt", root + "/copy/z.txt");
    ASSERT_FALSE(copyOver);
    EXPECT_EQ(copyOver.error().code, FileManager::WriteFileExistsError);

    ASSERT_TRUE(FileManager::moveItem(root + "/copy", root + "/moved"));
    EXPECT_FALSE(FileManager::fileExists(root + "/copy"));
    EXPECT_EQ(readText(root + "/moved/z.txt"), "zz");
    ASSERT_TRUE(FileManager::writeFileAtomically(root + "/other.txt", "other"));
    EXPECT_FALSE(FileManager::moveItem(root + "/other.txt", root + "/moved/z.txt"));
    EXPECT_EQ(readText(root + "/moved/z.txt"), "zz");
    EXPECT_EQ(readText(root + "/other.txt"), "other");
    EXPECT_FALSE(FileManager::moveItem(root + "/nothing", root + "/somewhere"));

    ASSERT_TRUE(FileManager::removeItem(root + "/moved"));
    EXPECT_FALSE(FileManager::fileExists(root + "/moved"));
    auto removeMissing = FileManager::removeItem(root + "/moved");
    ASSERT_FALSE(removeMissing);
    EXPECT_EQ(removeMissing.error().code, FileManager::NoSuchFileError);
    EXPECT_TRUE(FileManager::removeItemIfPresent(root + "/moved")) << "what is already gone is removed";
}

TEST(FileManager, ANewFolderGetsTheAskedPermissionsItsParentsTheUsualOnes)
{
    std::string root = testing_support::makeTempFolder("fm-mode");
    mode_t previousMask = umask(022);
    for (bool intermediates : {true, false}) {
        std::string parent = root + (intermediates ? "/made" : "");
        std::string folder = parent + "/private";
        ASSERT_TRUE(FileManager::createDirectory(folder + "/", intermediates, 0700)) << intermediates;
        EXPECT_EQ(FileManager::attributesOfItem(folder)->posixPermissions, 0700u) << intermediates;
        if (intermediates) {
            EXPECT_EQ(FileManager::attributesOfItem(parent)->posixPermissions, 0755u);
        }
    }
    umask(previousMask);
}

TEST(FileManager, ARemovalRefusedByTheHookIsAnErrorAndRemovesNothing)
{
    const std::string root = testing_support::makeTempFolder("rm");
    ASSERT_TRUE(FileManager::createDirectory(root + "/keep"));
    ASSERT_TRUE(FileManager::writeFileAtomically(root + "/keep/inner.txt", "inner"));
    std::vector<std::string> asked;
    {
        testing_support::ScopedRemoveItemHook hook([&](const std::string& path) {
            asked.push_back(path);
            return EBUSY;
        });
        auto refused = FileManager::removeItem(root + "/keep");
        ASSERT_FALSE(refused);
        EXPECT_EQ(refused.error().userInfo[FileManager::kPOSIXErrorKey].integerValue(), EBUSY);
        EXPECT_NE(refused.error().localizedDescription().find(root + "/keep"), std::string::npos)
            << refused.error().localizedDescription();
        EXPECT_EQ(readText(root + "/keep/inner.txt"), "inner") << "nothing of the tree goes";
        EXPECT_FALSE(FileManager::removeItem(root + "/absent")) << "a missing item fails before the hook";
        EXPECT_FALSE(FileManager::removeItemIfPresent(root + "/keep")) << "only absence is forgiven";
    }
    EXPECT_EQ(asked, (std::vector<std::string>{root + "/keep", root + "/keep"}));
    EXPECT_TRUE(FileManager::removeItem(root + "/keep")) << "the hook is gone with its scope";
    EXPECT_FALSE(FileManager::fileExists(root + "/keep"));
}

TEST(FileManager, ReadErrorsNameThePath)
{
    std::string root = testing_support::makeTempFolder("read");
    auto missing = FileManager::readFile(root + "/none.dat");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().domain, FileManager::kErrorDomain);
    EXPECT_EQ(missing.error().code, FileManager::ReadNoSuchFileError);
    EXPECT_NE(missing.error().localizedDescription().find(root + "/none.dat"), std::string::npos);
    EXPECT_EQ(missing.error().userInfo[FileManager::kFilePathKey].string(), root + "/none.dat");
    EXPECT_FALSE(FileManager::readFile(root)) << "a folder is not a file";
    EXPECT_FALSE(FileManager::contentsOfDirectory(root + "/none"));

    std::string big(300000, '\0');
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<char>(i * 7);
    ASSERT_TRUE(FileManager::writeFileAtomically(root + "/big", big));
    EXPECT_EQ(readText(root + "/big"), big);
    ASSERT_TRUE(FileManager::writeFileAtomically(root + "/empty", ""));
    EXPECT_TRUE(FileManager::readFile(root + "/empty")->empty());
}

// Whatever the path names, a whole-file read ends at once: what is not a
// regular file, and a regular file above the limit, are refused before any
// byte is read (a FIFO with no writer would block, /dev/zero never ends).
TEST(FileManager, ReadRefusesWhatIsNotARegularFileAndFilesAboveTheLimit)
{
    std::string root = testing_support::makeTempFolder("hostile-read");
    ASSERT_EQ(mkfifo((root + "/fifo").c_str(), 0600), 0);
    ASSERT_EQ(symlink("/dev/zero", (root + "/zero-link").c_str()), 0);
    ASSERT_TRUE(FileManager::writeFileAtomically(root + "/small", std::string(100, 'x')));
    struct Case {
        std::string path;
        std::string reason;
    };
    const Case cases[] = {
        {root + "/fifo", "not a regular file"},
        {"/dev/zero", "not a regular file"},
        {root + "/zero-link", "not a regular file"},
        {root, "not a regular file"},
    };
    for (const Case& c : cases) {
        auto read = FileManager::readFile(c.path);
        ASSERT_FALSE(read) << c.path;
        EXPECT_EQ(read.error().domain, FileManager::kErrorDomain);
        EXPECT_NE(read.error().localizedDescription().find(c.reason), std::string::npos)
            << c.path << ": " << read.error().localizedDescription();
        EXPECT_NE(read.error().localizedDescription().find(c.path), std::string::npos);
    }

    EXPECT_EQ(FileManager::maxReadFileSize(), uint64_t(512) << 20);
    // A sparse file just over the default limit costs no disk.
    const std::string sparse = root + "/sparse";
    {
        int fd = open(sparse.c_str(), O_WRONLY | O_CREAT, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(ftruncate(fd, off_t(FileManager::maxReadFileSize()) + 1), 0);
        close(fd);
    }
    auto tooLarge = FileManager::readFile(sparse);
    ASSERT_FALSE(tooLarge);
    EXPECT_NE(tooLarge.error().localizedDescription().find("file too large"), std::string::npos);

    FileManager::setMaxReadFileSize(99);
    auto overSetLimit = FileManager::readFile(root + "/small");
    FileManager::setMaxReadFileSize(FileManager::kDefaultMaxReadFileSize);
    ASSERT_FALSE(overSetLimit);
    EXPECT_NE(overSetLimit.error().localizedDescription().find("file too large"), std::string::npos);
    EXPECT_EQ(FileManager::readFile(root + "/small")->size(), 100u);
}

TEST(AtomicWrite, ReplacesContentKeepsModeAndReportsBadTargets)
{
    std::string root = testing_support::makeTempFolder("aw");
    std::string target = root + "/state.plist";
    ASSERT_TRUE(FileManager::writeFileAtomically(target, "first"));
    ASSERT_EQ(chmod(target.c_str(), 0640), 0);
    ASSERT_TRUE(FileManager::writeFileAtomically(target, "second, longer"));
    EXPECT_EQ(readText(target), "second, longer");
    EXPECT_EQ(FileManager::attributesOfItem(target)->posixPermissions, 0640u);
    EXPECT_EQ(listing(root), std::vector<std::string>{"state.plist"});

    auto noFolder = FileManager::writeFileAtomically(root + "/missing/x.dat", "x");
    ASSERT_FALSE(noFolder);
    EXPECT_NE(noFolder.error().localizedDescription().find(root + "/missing/x.dat"), std::string::npos);
    ASSERT_TRUE(FileManager::createDirectory(root + "/dir"));
    EXPECT_FALSE(FileManager::writeFileAtomically(root + "/dir", "x")) << "a folder is never replaced";
    EXPECT_TRUE(FileManager::isDirectory(root + "/dir"));
    EXPECT_FALSE(FileManager::writeFileAtomically(root + "/file.txt/", "x"));
    ASSERT_TRUE(FileManager::writeFileAtomically(root + "/plain", "p"));
    EXPECT_FALSE(FileManager::writeFileAtomically(root + "/plain/child", "x")) << "parent is a file";
}

TEST(AtomicWrite, ANewPrivateFileIsBornWithTheAskedPermissions)
{
    std::string root = testing_support::makeTempFolder("aw-mode");
    mode_t previousMask = umask(022);
    for (bool unnamed : {true, false}) {
        FileManager::setUnnamedTemporaryFilesEnabledForTesting(unnamed);
        std::string target = root + (unnamed ? "/secret-unnamed" : "/secret-named");
        // Seen while the bytes are being written: the temporary is private too.
        unsigned modeWhileWriting = 0;
        auto previousHook =
            FileManager::setAtomicWriteHookForTesting([&](FileManager::AtomicWriteStage stage, const std::string&) {
                if (stage == FileManager::AtomicWriteStage::Commit)
                    for (const auto& name : listing(root))
                        if (name.starts_with("."))
                            modeWhileWriting = FileManager::attributesOfItem(root + "/" + name)->posixPermissions;
                return 0;
            });
        ASSERT_TRUE(FileManager::writeFileAtomically(target, "token", 0600));
        FileManager::setAtomicWriteHookForTesting(previousHook);
        EXPECT_EQ(FileManager::attributesOfItem(target)->posixPermissions, 0600u) << "unnamed temporary: " << unnamed;
        if (!unnamed) {
            EXPECT_EQ(modeWhileWriting, 0600u);
        }
        ASSERT_TRUE(FileManager::writeFileAtomically(root + "/plain", "p"));
        EXPECT_EQ(FileManager::attributesOfItem(root + "/plain")->posixPermissions, 0644u) << "0666 less the umask";
        ASSERT_EQ(chmod(target.c_str(), 0640), 0);
        ASSERT_TRUE(FileManager::writeFileAtomically(target, "token 2", 0600));
        EXPECT_EQ(FileManager::attributesOfItem(target)->posixPermissions, 0640u) << "an existing file keeps its mode";
    }
    FileManager::setUnnamedTemporaryFilesEnabledForTesting(true);
    umask(previousMask);
}

TEST(AtomicWrite, FullDiskAndPermissionFailuresLeaveTheOldFileAndNoTemporary)
{
    struct Case {
        FileManager::AtomicWriteStage stage;
        int error;
        int64_t code;
        bool unnamed;
    };
    const Case cases[] = {
        {FileManager::AtomicWriteStage::Create, EACCES, FileManager::WriteNoPermissionError, true},
        {FileManager::AtomicWriteStage::Write, ENOSPC, FileManager::WriteOutOfSpaceError, true},
        {FileManager::AtomicWriteStage::Commit, ENOSPC, FileManager::WriteOutOfSpaceError, true},
        {FileManager::AtomicWriteStage::Write, ENOSPC, FileManager::WriteOutOfSpaceError, false},
        {FileManager::AtomicWriteStage::Commit, EDQUOT, FileManager::WriteOutOfSpaceError, false},
        {FileManager::AtomicWriteStage::Commit, EROFS, FileManager::WriteVolumeReadOnlyError, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.stage)) + " errno " + std::to_string(c.error) +
                     (c.unnamed ? " unnamed" : " named"));
        std::string root = testing_support::makeTempFolder("fail");
        std::string target = root + "/presets";
        ASSERT_TRUE(FileManager::writeFileAtomically(target, "old content"));
        FileManager::setUnnamedTemporaryFilesEnabledForTesting(c.unnamed);
        {
            ScopedAtomicHook hook([&](FileManager::AtomicWriteStage stage, const std::string&) {
                return stage == c.stage ? c.error : 0;
            });
            auto result = FileManager::writeFileAtomically(target, "new content that never lands");
            ASSERT_FALSE(result);
            EXPECT_EQ(result.error().code, c.code);
            EXPECT_NE(result.error().localizedDescription().find(target), std::string::npos);
        }
        FileManager::setUnnamedTemporaryFilesEnabledForTesting(true);
        EXPECT_EQ(readText(target), "old content");
        EXPECT_EQ(listing(root), std::vector<std::string>{"presets"});
    }
}

TEST(AtomicWrite, AFileSizeLimitMidWriteIsReportedAndLeavesNothingHalfWritten)
{
    std::string root = testing_support::makeTempFolder("limit");
    std::string target = root + "/cache.dat";
    ASSERT_TRUE(FileManager::writeFileAtomically(target, "small old"));
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        signal(SIGXFSZ, SIG_IGN);
        rlimit limit{4096, 4096};
        setrlimit(RLIMIT_FSIZE, &limit);
        std::string big(1 << 20, 'x');
        auto result = FileManager::writeFileAtomically(target, big);
        _exit(!result && result.error().code == FileManager::WriteOutOfSpaceError ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the failed write was not reported as out of space";
    EXPECT_EQ(readText(target), "small old");
    EXPECT_EQ(listing(root), std::vector<std::string>{"cache.dat"});
}

namespace {

// Runs an atomic write in a child process that stops right before the new
// file is put in place, and kills it there with SIGKILL.
void killWriterBeforeCommit(const std::string& target, bool unnamed)
{
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(ready[0]);
        FileManager::setUnnamedTemporaryFilesEnabledForTesting(unnamed);
        FileManager::setAtomicWriteHookForTesting([&](FileManager::AtomicWriteStage stage, const std::string&) {
            if (stage == FileManager::AtomicWriteStage::Commit) {
                char byte = 1;
                (void)!write(ready[1], &byte, 1);
                for (;;)
                    pause();
            }
            return 0;
        });
        FileManager::writeFileAtomically(target, std::string(200000, 'N'));
        _exit(3);  // never reached: the parent kills the writer first
    }
    close(ready[1]);
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1) << "the writer never reached its commit point";
    close(ready[0]);
    EXPECT_EQ(readText(target), "old content") << "target changed before the commit";
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
}

}  // namespace

TEST(AtomicWrite, AWriterKilledBeforeCommitLeavesTheOldFileAndNoTemporary)
{
    std::string root = testing_support::makeTempFolder("kill");
    std::string target = root + "/SharedCustomPresetsManagerSavedState";
    ASSERT_TRUE(FileManager::writeFileAtomically(target, "old content"));
    killWriterBeforeCommit(target, true);
    EXPECT_EQ(readText(target), "old content");
    EXPECT_EQ(listing(root), std::vector<std::string>{"SharedCustomPresetsManagerSavedState"});
}

TEST(AtomicWrite, ANamedTemporaryOfAKilledWriterIsClearedByTheNextWrite)
{
    std::string root = testing_support::makeTempFolder("killnamed");
    std::string target = root + "/undo_1.dat";
    ASSERT_TRUE(FileManager::writeFileAtomically(target, "old content"));
    killWriterBeforeCommit(target, false);
    EXPECT_EQ(readText(target), "old content");
    auto names = listing(root);
    ASSERT_EQ(names.size(), 2u) << "the dead writer's temporary stays until the next write";
    for (const std::string& name : names)
        if (name != "undo_1.dat") {
            EXPECT_EQ(name.rfind(".undo_1.dat.tmp-", 0), 0u) << name;
            EXPECT_NE(Paths::pathExtension(name), "dat") << "a temporary must not pass for the target's type";
        }

    ASSERT_TRUE(FileManager::writeFileAtomically(target, "new content"));
    EXPECT_EQ(readText(target), "new content");
    EXPECT_EQ(listing(root), std::vector<std::string>{"undo_1.dat"});
}

TEST(AtomicWrite, ConcurrentWritersAndReadersNeverSeeAPartialFile)
{
    std::string root = testing_support::makeTempFolder("race");
    std::string target = root + "/news.plist";
    std::vector<std::string> contents;
    for (char c : std::string("ABCD"))
        contents.push_back(std::string(50000 + 1000 * (c - 'A'), c));
    ASSERT_TRUE(FileManager::writeFileAtomically(target, contents[0]));

    std::atomic<int> writersLeft{4};
    std::atomic<int> torn{0};
    std::vector<std::thread> threads;
    for (int w = 0; w < 4; ++w)
        threads.emplace_back([&, w] {
            for (int i = 0; i < 25; ++i)
                if (!FileManager::writeFileAtomically(target, contents[static_cast<size_t>(w)]))
                    torn++;
            writersLeft--;
        });
    threads.emplace_back([&] {
        while (writersLeft > 0) {
            auto text = FileManager::readTextFile(target);
            if (!text || std::find(contents.begin(), contents.end(), *text) == contents.end())
                torn++;
        }
    });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(torn.load(), 0);
    EXPECT_EQ(listing(root), std::vector<std::string>{"news.plist"});
}
