#include "FileListWPreview/VTImageLoader.h"

#include "PictureFiles.h"

#include "foundation/RunLoop.h"
#include "foundation/Thread.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>

namespace {

using namespace filelist_test;

struct RecordingDelegate : VTImageLoaderDelegate {
    void imageWithPath(const std::string& path, const gfx::ImageRef& image) override
    {
        paths.push_back(path);
        images.push_back(image);
        allOnMain = allOnMain && fnd::Thread::isMainThread();
    }
    std::vector<std::string> paths;
    std::vector<gfx::ImageRef> images;
    bool allOnMain = true;
};

// Holds the worker inside its decode until released.
class Gate {
public:
    void open()
    {
        std::lock_guard lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }
    void passThrough(const std::string& path)
    {
        std::unique_lock lock(mutex_);
        reached_.push_back(path);
        changed_.notify_all();
        changed_.wait(lock, [&] { return open_; });
    }
    void waitReached(size_t count)
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return reached_.size() >= count; });
    }
    std::vector<std::string> reached()
    {
        std::lock_guard lock(mutex_);
        return reached_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool open_ = false;
    std::vector<std::string> reached_;
};

class ThumbnailLoaderTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        loader().cancelAllRunningRequests();
        waitForIdleWorker();
        loader().setDecoderForTesting({});
    }
    static VTImageLoader& loader() { return VTImageLoader::getStaticInstance(); }
    static void waitForIdleWorker()
    {
        ASSERT_TRUE(fnd::RunLoop::main().runUntil([] { return !loader().isRunning(); }, 10));
        fnd::RunLoop::main().runUntil([] { return false; }, 0.05);
    }
};

TEST_F(ThumbnailLoaderTest, WithdrawnDelegateIsSkippedAndOthersArriveInOrderOnMain)
{
    Gate gate;
    int mainThreadDecodes = 0;
    loader().setDecoderForTesting([&](const std::string& path) {
        mainThreadDecodes += fnd::Thread::isMainThread();
        if (path == "one")
            gate.passThrough(path);
        return gfx::ImageRef();
    });
    auto first = std::make_shared<RecordingDelegate>();
    auto second = std::make_shared<RecordingDelegate>();
    VTImageLoader::loadImage("one", first);
    VTImageLoader::loadImage("two", second);
    VTImageLoader::loadImage("three", first);
    gate.waitReached(1);
    VTImageLoader::cancelLoadImageForDelegate(second.get());
    gate.open();
    ASSERT_TRUE(fnd::RunLoop::main().runUntil([&] { return first->paths.size() == 2; }, 10));
    waitForIdleWorker();

    EXPECT_EQ(first->paths, (std::vector<std::string>{"one", "three"}));
    EXPECT_TRUE(second->paths.empty());
    EXPECT_TRUE(first->allOnMain);
    EXPECT_EQ(mainThreadDecodes, 0);
}

TEST_F(ThumbnailLoaderTest, CancellingEverythingDuringADecodeDeliversNothing)
{
    Gate gate;
    loader().setDecoderForTesting([&](const std::string& path) {
        gate.passThrough(path);
        return gfx::ImageRef();
    });
    auto delegate = std::make_shared<RecordingDelegate>();
    VTImageLoader::loadImage("busy", delegate);
    VTImageLoader::loadImage("queued", delegate);
    gate.waitReached(1);
    loader().cancelAllRunningRequests();
    gate.open();
    waitForIdleWorker();
    EXPECT_TRUE(delegate->paths.empty());
    EXPECT_EQ(gate.reached(), std::vector<std::string>{"busy"});
}

TEST_F(ThumbnailLoaderTest, ResultPostedBeforeWithdrawalOrDestructionIsNotDelivered)
{
    loader().setDecoderForTesting([](const std::string&) { return gfx::ImageRef(); });
    auto withdrawn = std::make_shared<RecordingDelegate>();
    auto destroyed = std::make_shared<RecordingDelegate>();
    std::weak_ptr<RecordingDelegate> destroyedWatch = destroyed;
    VTImageLoader::loadImage("a", withdrawn);
    VTImageLoader::loadImage("b", destroyed);
    // The worker finishes both without the main loop turning: both results
    // are waiting in the main queue when the delegates go away.
    for (int i = 0; i < 400 && loader().isRunning(); ++i)
        fnd::Thread::sleepFor(0.005);
    VTImageLoader::cancelLoadImageForDelegate(withdrawn.get());
    destroyed.reset();
    waitForIdleWorker();
    EXPECT_TRUE(withdrawn->paths.empty());
    EXPECT_TRUE(destroyedWatch.expired());
}

TEST_F(ThumbnailLoaderTest, RequestQueuedAfterTheWorkerEndedIsServedAtLowPriority)
{
    const int base = fnd::Thread::niceValue();
    int nice = -1;
    loader().setDecoderForTesting([&](const std::string&) {
        nice = fnd::Thread::niceValue();
        return gfx::ImageRef();
    });
    auto delegate = std::make_shared<RecordingDelegate>();
    VTImageLoader::loadImage("early", delegate);
    waitForIdleWorker();
    VTImageLoader::loadImage("late", delegate);
    ASSERT_TRUE(fnd::RunLoop::main().runUntil([&] { return delegate->paths.size() == 2; }, 10));
    EXPECT_EQ(delegate->paths.back(), "late");
    EXPECT_EQ(nice, std::min(19, base + 15));
    EXPECT_EQ(fnd::Thread::niceValue(), base) << "the main thread keeps its priority";
}

TEST(ThumbnailDecode, LimitAndReducedSizeAndDamagedInput)
{
    std::string huge = documentsPath("huge.jpg"), fits = documentsPath("fits.jpg"), photo = documentsPath("photo.jpg"),
                cut = documentsPath("cut.jpg");
    writeJPEG(huge, 7000, 8);
    writeJPEG(fits, 6999, 8);
    writeJPEG(photo, 4000, 3000);
    writeJPEG(cut, 400, 300);
    auto bytes = fnd::FileManager::readFile(cut);
    bytes->resize(bytes->size() / 2);
    ASSERT_TRUE(fnd::FileManager::writeFileAtomically(cut, std::span<const uint8_t>(*bytes)));

    EXPECT_FALSE(VTImageLoader::decodeThumbnail(huge, 90));
    EXPECT_TRUE(VTImageLoader::decodeThumbnail(fits, 90));
    EXPECT_FALSE(VTImageLoader::decodeThumbnail(cut, 90));
    EXPECT_FALSE(VTImageLoader::decodeThumbnail(documentsPath("missing.jpg"), 90));

    // Reduced, yet its shorter side still covers the square.
    auto reduced = VTImageLoader::decodeThumbnail(photo, 90);
    ASSERT_TRUE(reduced);
    EXPECT_GE(std::min(reduced->pixelWidth(), reduced->pixelHeight()), 90);
    EXPECT_LT(reduced->pixelWidth(), 400);
}

}  // namespace
