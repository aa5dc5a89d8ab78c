#include "ShareManager/DocumentsExport.h"

#include "services/AssetsLibrary.h"
#include "services/PhotoLibrary.h"
#include "support/ChildProcess.h"
#include "support/TestHome.h"

#include "graphics/ImageCodec.h"

#include "foundation/FileManager.h"
#include "foundation/Paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
#include <random>
#include <signal.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// Saves to the Documents folder and to the photo album, cut short by SIGKILL
// in a child process: what the user's folders show afterwards.

namespace {

using Stage = fnd::FileManager::AtomicWriteStage;

// 13 December 2026, 07:21:09 UTC.
const fnd::Date kSaveDay = fnd::Date::fromTimeIntervalSince1970(1797146469);

enum class Destination { Documents, Album };

const char* nameOf(Destination destination) { return destination == Destination::Documents ? "Documents" : "album"; }

// Noise, so that encoding and writing take long enough for kills to land
// in the middle of a save.
gfx::ImageRef noisyPicture()
{
    constexpr int kWidth = 480, kHeight = 360;
    std::mt19937 generator(7);
    std::vector<uint8_t> pixels(size_t(kWidth) * kHeight * 4);
    for (uint8_t& byte : pixels)
        byte = uint8_t(generator());
    return gfx::Image::make(gfx::Bitmap::create(kWidth, kHeight, gfx::AlphaInfo::NoneSkipFirst, pixels).value());
}

class Saves {
public:
    Saves() : album_(testing_support::makeTempFolder("album")), picture_(noisyPicture())
    {
        std::filesystem::remove_all(fnd::Paths::documentsDirectory());
    }

    std::string folder(Destination destination) const
    {
        return destination == Destination::Documents ? fnd::Paths::documentsDirectory() : album_;
    }

    bool save(Destination destination) const
    {
        if (destination == Destination::Documents)
            return writeImageToDocuments(*picture_, {}, kSaveDay).ok();
        return svc::AssetsLibrary(album_).writeImage(*picture_->bitmap(), fnd::Value()).ok();
    }

    // What the application does at start, for this album.
    void removeUnfinishedSaves() const
    {
        ::removeUnfinishedSaves();
        svc::AssetsLibrary(album_).removeUnfinishedSaves();
    }

private:
    std::string album_;
    gfx::ImageRef picture_;
};

bool killedBySIGKILL(int status) { return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL; }

// A child process that saves again and again until it is killed or, with
// `killAt`, until its first save reaches that point and it kills itself;
// with `stopAt` it is held there, alive. It reports through a pipe when its
// first save begins and each time a save has ended.
class Saver {
public:
    Saver(const Saves& saves, Destination destination, bool unnamedTemporaries, std::optional<Stage> killAt = {},
          std::optional<Stage> stopAt = {})
    {
        if (pipe(progress_) != 0)
            return;
        pid_ = fork();
        if (pid_ != 0) {
            close(progress_[1]);
            return;
        }
        close(progress_[0]);
        fnd::FileManager::setUnnamedTemporaryFilesEnabledForTesting(unnamedTemporaries);
        fnd::FileManager::setAtomicWriteHookForTesting([=](Stage stage, const std::string&) {
            if (stage == killAt)
                raise(SIGKILL);
            while (stage == stopAt)
                pause();
            return 0;
        });
        for (;;) {
            const char byte = 1;
            (void)!write(progress_[1], &byte, 1);
            saves.save(destination);
        }
    }
    ~Saver()
    {
        kill();
        close(progress_[0]);
    }
    Saver(const Saver&) = delete;
    Saver& operator=(const Saver&) = delete;

    bool started() const { return pid_ > 0; }
    // Waits for the next report: the start, or the end of a save.
    bool nextReport() const
    {
        char byte = 0;
        return read(progress_[0], &byte, 1) == 1;
    }
    // For a saver with a crash point: whether it killed itself there before
    // its first save ended.
    bool diesInItsFirstSave() { return !nextReport() && killedBySIGKILL(kill()); }
    // Kills it (when it has not died yet) and answers how it ended.
    int kill()
    {
        if (pid_ <= 0)
            return status_;
        ::kill(pid_, SIGKILL);
        waitpid(pid_, &status_, 0);
        pid_ = -1;
        return status_;
    }

private:
    int progress_[2] = {-1, -1};
    pid_t pid_ = -1;
    int status_ = 0;
};

// The middle of three saves' times in a saver as the crash rounds run it
// (a disk's flushes vary a lot on a busy machine).
std::chrono::microseconds typicalSave(const Saves& saves, Destination destination, bool unnamedTemporaries)
{
    Saver saver(saves, destination, unnamedTemporaries);
    std::vector<std::chrono::microseconds> times;
    if (!saver.started() || !saver.nextReport())
        return {};
    for (int i = 0; i < 3; ++i) {
        const auto begin = std::chrono::steady_clock::now();
        if (!saver.nextReport())
            return {};
        times.push_back(
            std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - begin));
    }
    std::sort(times.begin(), times.end());
    return times[1];
}

std::vector<std::string> entries(const std::string& folder, bool hidden)
{
    std::vector<std::string> names;
    const fnd::Result<std::vector<std::string>> all = fnd::FileManager::contentsOfDirectory(folder);
    for (const std::string& name : all ? *all : std::vector<std::string>{})
        if ((name.front() == '.') == hidden)
            names.push_back(name);
    return names;
}

// Why the file is not a whole JPEG, or "" when it is.
std::string flawOf(const std::string& path)
{
    const fnd::Result<fnd::Data> bytes = fnd::FileManager::readFile(path);
    if (!bytes)
        return bytes.error().localizedDescription();
    if (bytes->empty())
        return "empty";
    if (bytes->size() < 4 || (*bytes)[0] != 0xFF || (*bytes)[1] != 0xD8)
        return "no start-of-image marker";
    if ((*bytes)[bytes->size() - 2] != 0xFF || (*bytes)[bytes->size() - 1] != 0xD9)
        return "no end-of-image marker (cut)";
    if (auto decoded = gfx::decodeImage(*bytes); !decoded)
        return decoded.error().localizedDescription();
    return "";
}

void expectOnlyWholePictures(const std::string& folder)
{
    for (const std::string& name : entries(folder, false))
        EXPECT_EQ(flawOf(fnd::Paths::appendingPathComponent(folder, name)), "") << name;
}

// The names the album's listing shows in `folder`.
std::vector<std::string> listedPictures(const std::string& folder)
{
    std::vector<std::string> names;
    for (const svc::PhotoAlbum& album : svc::PhotoLibrary::scan(folder))
        for (const svc::LibraryPicture& picture : album.pictures)
            names.push_back(picture.name);
    return names;
}

TEST(SaveCrash, ASaverKilledAtAnyMomentLeavesOnlyWholePicturesUnderTheirNames)
{
    struct Case {
        Destination destination;
        bool unnamedTemporaries;
        std::optional<Stage> killAt;  // none: killed from outside at random moments
        int rounds;
    };
    const Case cases[] = {
        {Destination::Documents, true, std::nullopt, 8},   {Destination::Documents, false, std::nullopt, 8},
        {Destination::Album, true, std::nullopt, 8},       {Destination::Album, false, std::nullopt, 8},
        {Destination::Documents, false, Stage::Create, 1}, {Destination::Documents, false, Stage::Write, 1},
        {Destination::Documents, false, Stage::Commit, 1}, {Destination::Documents, true, Stage::Commit, 1},
        {Destination::Album, false, Stage::Write, 1},      {Destination::Album, false, Stage::Commit, 1},
        {Destination::Album, true, Stage::Commit, 1},
    };
    size_t finishedBeforeAKill = 0;
    const unsigned seed = std::random_device{}();
    std::mt19937 generator(seed);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(nameOf(c.destination)) + (c.unnamedTemporaries ? ", unnamed" : ", named") +
                     " temporaries, killed at " + (c.killAt ? std::to_string(int(*c.killAt)) : "random") + ", seed " +
                     std::to_string(seed));
        Saves saves;
        const std::string folder = saves.folder(c.destination);
        // The kills spread over about three saves' time, measured in a saver
        // as the rounds run it, so that they land in every part of a save on
        // a fast or a loaded machine.
        std::uniform_int_distribution<int64_t> moment(
            0, c.killAt ? 0 : 3 * typicalSave(saves, c.destination, c.unnamedTemporaries).count());
        std::filesystem::remove_all(folder);
        ASSERT_TRUE(saves.save(c.destination));

        for (int round = 0; round < c.rounds; ++round) {
            Saver saver(saves, c.destination, c.unnamedTemporaries, c.killAt);
            ASSERT_TRUE(saver.started());
            ASSERT_TRUE(saver.nextReport()) << "the saver never started";
            if (!c.killAt)
                // The random moment of the crash is what this waits for.
                std::this_thread::sleep_for(std::chrono::microseconds(moment(generator)));
            else
                EXPECT_TRUE(saver.diesInItsFirstSave()) << "the saver went past its crash point";
            EXPECT_TRUE(killedBySIGKILL(saver.kill()));
        }
        expectOnlyWholePictures(folder);
        EXPECT_EQ(listedPictures(folder).size(), entries(folder, false).size());
        if (c.killAt) {
            // The one save before the crash, and nothing of the killed one.
            EXPECT_EQ(entries(folder, false).size(), 1u);
            EXPECT_EQ(entries(folder, true).size(), !c.unnamedTemporaries && *c.killAt != Stage::Create ? 1u : 0u);
        } else {
            finishedBeforeAKill += entries(folder, false).size() - 1;
        }
        saves.removeUnfinishedSaves();
        EXPECT_EQ(entries(folder, true), std::vector<std::string>{});
    }
    // Kills landed late in saves too, not only early in the first one.
    EXPECT_GT(finishedBeforeAKill, 0u);
}

TEST(SaveCrash, ALeftoverTemporaryIsNeverListedAndGoesAtTheNextStart)
{
    for (Destination destination : {Destination::Documents, Destination::Album}) {
        SCOPED_TRACE(nameOf(destination));
        Saves saves;
        const std::string folder = saves.folder(destination);
        ASSERT_TRUE(saves.save(destination));
        // One empty temporary and one with the whole picture in it.
        for (Stage stage : {Stage::Write, Stage::Commit}) {
            Saver saver(saves, destination, false, stage);
            ASSERT_TRUE(saver.started() && saver.nextReport());
            EXPECT_TRUE(saver.diesInItsFirstSave());
        }
        // And a save in progress in a live process, held before its commit.
        Saver live(saves, destination, false, std::nullopt, Stage::Commit);
        ASSERT_TRUE(live.started());
        ASSERT_TRUE(testing_support::waitUntil([&] { return entries(folder, true).size() == 3; }, 30));

        EXPECT_EQ(listedPictures(folder).size(), 1u);
        saves.removeUnfinishedSaves();
        EXPECT_EQ(entries(folder, true).size(), 1u) << "a live save's temporary is in use and stays";
        EXPECT_EQ(entries(folder, false).size(), 1u);

        EXPECT_TRUE(killedBySIGKILL(live.kill()));
        saves.removeUnfinishedSaves();
        EXPECT_EQ(entries(folder, true), std::vector<std::string>{});
        expectOnlyWholePictures(folder);
    }
}

TEST(SaveCrash, SavesAtOnceInTwoProcessesNeverMeetOnOneName)
{
    constexpr int kSavesEach = 8;
    for (Destination destination : {Destination::Documents, Destination::Album}) {
        SCOPED_TRACE(nameOf(destination));
        Saves saves;
        ASSERT_TRUE(saves.save(destination));
        // Both wait on one pipe and start when it closes.
        int go[2];
        ASSERT_EQ(pipe(go), 0);
        pid_t savers[2];
        for (pid_t& saver : savers) {
            saver = fork();
            ASSERT_GE(saver, 0);
            if (saver == 0) {
                close(go[1]);
                char byte;
                (void)!read(go[0], &byte, 1);
                int saved = 0;
                for (int i = 0; i < kSavesEach; ++i)
                    saved += saves.save(destination) ? 1 : 0;
                _exit(saved == kSavesEach ? 0 : 1);
            }
        }
        close(go[0]);
        close(go[1]);
        for (pid_t saver : savers) {
            int status = 0;
            ASSERT_EQ(waitpid(saver, &status, 0), saver);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a save failed, status " << status;
        }
        const std::string folder = saves.folder(destination);
        const std::string prefix = destination == Destination::Documents ? "IMG_261213_" : "IMG_";
        std::vector<std::string> expected;
        for (int n = 1; n <= 1 + 2 * kSavesEach; ++n)
            expected.push_back(prefix + std::to_string(n) + ".jpg");
        std::vector<std::string> names = entries(folder, false);
        std::sort(names.begin(), names.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(names, expected);
        EXPECT_EQ(entries(folder, true), std::vector<std::string>{});
        expectOnlyWholePictures(folder);
    }
}

}  // namespace
