#include "foundation/InputStream.h"
#include "foundation/RunLoop.h"

#include "support/TestHome.h"

#include <gtest/gtest.h>

#include <fstream>
#include <linux/magic.h>
#include <string>
#include <sys/stat.h>
#include <sys/vfs.h>

namespace {

std::vector<uint8_t> readAll(fnd::InputStream& stream, size_t chunk)
{
    std::vector<uint8_t> out(chunk);
    std::vector<uint8_t> all;
    for (;;) {
        ssize_t n = stream.read(out.data(), chunk);
        if (n <= 0) {
            EXPECT_EQ(n, 0);
            break;
        }
        all.insert(all.end(), out.begin(), out.begin() + n);
    }
    return all;
}

TEST(StreamTest, MemoryAndFileInputGiveTheBytesThenZero)
{
    std::vector<uint8_t> bytes(10'000);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(i * 7);
    std::string path = testing_support::makeTempFolder() + "/body.bin";
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());

    auto memory = fnd::InputStream::withData(bytes);
    ASSERT_TRUE(memory->open());
    EXPECT_TRUE(memory->hasBytesAvailable());
    EXPECT_EQ(readAll(*memory, 333), bytes);
    EXPECT_FALSE(memory->hasBytesAvailable());
    EXPECT_EQ(memory->status(), fnd::InputStream::Status::AtEnd);

    auto file = fnd::InputStream::withFile(path);
    ASSERT_TRUE(file->open());
    EXPECT_EQ(readAll(*file, 4096), bytes);
}

TEST(StreamTest, ErrorsAreNegativeCountsWithAnError)
{
    auto missing = fnd::InputStream::withFile(testing_support::makeTempFolder() + "/none");
    EXPECT_FALSE(missing->open());
    uint8_t byte;
    EXPECT_LT(missing->read(&byte, 1), 0);
    ASSERT_TRUE(missing->error());
    EXPECT_EQ(missing->error()->code, ENOENT);

    auto unopened = fnd::InputStream::withData({1, 2});
    EXPECT_LT(unopened->read(&byte, 1), 0);

    auto badFolder = fnd::OutputStream::toFile(testing_support::makeTempFolder() + "/no/such/file", false);
    EXPECT_FALSE(badFolder->open());
    EXPECT_LT(badFolder->write(&byte, 1), 0);
    EXPECT_TRUE(badFolder->error());
}

TEST(StreamTest, OutputToMemoryAndFile)
{
    const uint8_t bytes[] = {1, 2, 3, 4};
    auto memory = fnd::OutputStream::toMemory();
    ASSERT_TRUE(memory->open());
    EXPECT_EQ(memory->write(bytes, 4), 4);
    EXPECT_EQ(memory->write(bytes, 2), 2);
    EXPECT_EQ(memory->data(), (std::vector<uint8_t>{1, 2, 3, 4, 1, 2}));

    std::string path = testing_support::makeTempFolder() + "/out.bin";
    for (bool append : {false, true}) {
        auto file = fnd::OutputStream::toFile(path, append);
        ASSERT_TRUE(file->open());
        EXPECT_EQ(file->write(bytes, 4), 4);
        file->close();
    }
    auto back = fnd::InputStream::withFile(path);
    ASSERT_TRUE(back->open());
    EXPECT_EQ(readAll(*back, 3), (std::vector<uint8_t>{1, 2, 3, 4, 1, 2, 3, 4}));
}

struct FileSpace {
    uint64_t size = 0;
    uint64_t allocated = 0;
    uint64_t block = 0;
};

FileSpace fileSpace(const std::string& path)
{
    struct stat attributes {};
    EXPECT_EQ(::stat(path.c_str(), &attributes), 0) << path;
    return {static_cast<uint64_t>(attributes.st_size), static_cast<uint64_t>(attributes.st_blocks) * 512,
            static_cast<uint64_t>(attributes.st_blksize)};
}

uint64_t roundedToBlocks(uint64_t length, uint64_t block) { return (length + block - 1) / block * block; }

// Whether the file system of `path` allocates no more than it is asked to:
// others (XFS among them) may reserve ahead of the writes on their own. An
// overlay reports itself, not the file system beneath, so it counts as
// unknown.
bool allocatesExactly(const std::string& path)
{
    struct statfs system {};
    if (::statfs(path.c_str(), &system) != 0)
        return false;
    return system.f_type == EXT4_SUPER_MAGIC || system.f_type == TMPFS_MAGIC;
}

TEST(StreamTest, AFileReservesABoundedStepAheadNeverPastTheExpectedLengthAndKeepsItsSize)
{
    constexpr uint64_t kStep = fnd::OutputStream::kReservationStep;
    const std::vector<uint8_t> written(300'000, 7);
    struct Case {
        const char* name;
        uint64_t alreadyThere;  // bytes in the file before an appending stream opens
        uint64_t expected;
        size_t writes;           // of `written`, before the reservation
        uint64_t reservedAhead;  // past the file's bytes after the reservation
    };
    const Case cases[] = {
        {"short body: up to its end", 0, 100'000, 0, 100'000},
        {"long body: one step", 0, 1ull << 30, 0, kStep},
        {"a step from what is written", 0, 1ull << 30, 2, kStep},
        {"all written: nothing more", 0, 600'000, 2, 0},
        {"more sent than announced: nothing more", 0, 100'000, 2, 0},
        {"appended after the file's bytes", 300'000, 1'000'000, 1, 700'000},
    };
    const std::string folder = testing_support::makeTempFolder();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder + "/reserved.bin";
        std::ofstream(path, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(written.data()), static_cast<std::streamsize>(c.alreadyThere));
        auto file = fnd::OutputStream::toFile(path, c.alreadyThere > 0);
        ASSERT_TRUE(file->open());
        for (size_t i = 0; i < c.writes; ++i)
            ASSERT_EQ(file->write(written.data(), written.size()), static_cast<ssize_t>(written.size()));
        const uint64_t bytes = c.alreadyThere + c.writes * written.size();
        const bool reserved = file->reserveAhead(c.expected);
        if (!reserved && c.reservedAhead > 0)
            GTEST_SKIP() << "the file system of " << path << " cannot reserve space";
        EXPECT_EQ(reserved, c.reservedAhead > 0);
        // Asked again at once, it reserves no further.
        EXPECT_EQ(file->reserveAhead(c.expected), reserved);
        const FileSpace space = fileSpace(path);
        EXPECT_EQ(space.size, bytes);
        EXPECT_GE(space.allocated, c.reservedAhead ? bytes + c.reservedAhead - space.block : 0);
        const bool exact = allocatesExactly(path);
        if (exact) {
            EXPECT_LE(space.allocated, roundedToBlocks(bytes + c.reservedAhead, space.block) + space.block);
        }
        file->close();
        const FileSpace closed = fileSpace(path);
        EXPECT_EQ(closed.size, bytes) << "a stream cut short leaves no tail of zeros";
        if (exact) {
            EXPECT_LE(closed.allocated, roundedToBlocks(bytes, closed.block) + closed.block)
                << "nor the space reserved past its end";
        }
    }
}

TEST(StreamTest, AReservationTheFileCannotMakeChangesNothing)
{
    // No space can be reserved for a device.
    auto device = fnd::OutputStream::toFile("/dev/null", false);
    ASSERT_TRUE(device->open());
    EXPECT_FALSE(device->reserveAhead(1 << 20));
    const uint8_t bytes[] = {1, 2, 3};
    EXPECT_EQ(device->write(bytes, 3), 3);
    EXPECT_FALSE(device->reserveAhead(1 << 20));
    EXPECT_EQ(device->status(), fnd::OutputStream::Status::Open);
    EXPECT_FALSE(device->error());
    // Nor for memory, nor for a stream that is not open.
    EXPECT_FALSE(fnd::OutputStream::toMemory()->reserveAhead(1 << 20));
    EXPECT_FALSE(fnd::OutputStream::toFile(testing_support::makeTempFolder() + "/unopened", false)->reserveAhead(1));
}

}  // namespace

namespace {

// Reads as the events come, noting each event in order.
class ReadingDelegate final : public fnd::StreamDelegate {
public:
    void streamHandleEvent(fnd::InputStream& stream, unsigned event) override
    {
        events.push_back(event);
        if (event == fnd::kStreamEventHasBytesAvailable) {
            uint8_t buffer[4];
            const ssize_t count = stream.read(buffer, sizeof buffer);
            if (count > 0)
                bytes.insert(bytes.end(), buffer, buffer + count);
        }
    }
    std::vector<unsigned> events;
    std::vector<uint8_t> bytes;
};

// Closing gives reserved space back only past where this stream left the
// file: bytes another writer added meanwhile are kept whole.
TEST(StreamTest, ClosingAReservingStreamKeepsAnotherWritersBytes)
{
    const std::string path = testing_support::makeTempFolder() + "/shared";
    auto stream = fnd::OutputStream::toFile(path, false);
    ASSERT_TRUE(stream->open());
    stream->reserveAhead(1 << 20);
    const std::string own(1000, 'a');
    ASSERT_EQ(stream->write(reinterpret_cast<const uint8_t*>(own.data()), own.size()), 1000);
    std::ofstream(path, std::ios::binary | std::ios::app) << std::string(3000, 'b');
    stream->close();

    std::ifstream in(path, std::ios::binary);
    const std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(content, own + std::string(3000, 'b'));
}

TEST(StreamTest, AScheduledStreamTellsItsDelegateUntilTheEndAndAnUnscheduledOneNothing)
{
    auto& loop = fnd::RunLoop::main();
    auto delegate = std::make_shared<ReadingDelegate>();
    auto stream = fnd::InputStream::withData({1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    stream->setDelegate(delegate);
    stream->scheduleInRunLoop(loop, fnd::kDefaultRunLoopMode);
    ASSERT_TRUE(stream->open());
    ASSERT_TRUE(loop.runUntil([&] { return !delegate->events.empty() && delegate->events.back() == 16; }, 5));
    using E = fnd::StreamEvent;
    EXPECT_EQ(delegate->events,
              (std::vector<unsigned>{E::kStreamEventOpenCompleted, E::kStreamEventHasBytesAvailable,
                                     E::kStreamEventHasBytesAvailable, E::kStreamEventHasBytesAvailable,
                                     E::kStreamEventEndEncountered}));
    EXPECT_EQ(delegate->bytes, (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));

    auto quiet = std::make_shared<ReadingDelegate>();
    auto unscheduled = fnd::InputStream::withData({1});
    unscheduled->setDelegate(quiet);
    unscheduled->scheduleInRunLoop(loop, fnd::kDefaultRunLoopMode);
    unscheduled->removeFromRunLoop(loop, fnd::kDefaultRunLoopMode);
    unscheduled->open();
    loop.runFor(0.05);
    EXPECT_TRUE(quiet->events.empty());

    // An event still queued when its stream is gone finds nothing.
    auto late = std::make_shared<ReadingDelegate>();
    auto dropped = fnd::InputStream::withData({1});
    dropped->setDelegate(late);
    dropped->scheduleInRunLoop(loop, fnd::kDefaultRunLoopMode);
    dropped->open();
    dropped.reset();
    loop.runFor(0.05);
    EXPECT_TRUE(late->events.empty());
}

TEST(StreamTest, PropertiesAreKeptByKey)
{
    auto stream = fnd::InputStream::withData({});
    EXPECT_FALSE(stream->propertyForKey("k"));
    EXPECT_TRUE(stream->setProperty(fnd::Value(int64_t{3}), "k"));
    EXPECT_EQ(stream->propertyForKey("k"), fnd::Value(int64_t{3}));
}

}  // namespace
