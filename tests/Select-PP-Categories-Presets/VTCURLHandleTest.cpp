#include "PresetTransferTestSupport.h"
#include "PresetsTestSupport.h"

#include "support/LogCapture.h"
#include "support/SettingsFile.h"
#include "support/loopback/SilentServer.h"

#include "foundation/FileManager.h"
#include "foundation/NotificationCenter.h"
#include "foundation/StringFormat.h"

#include <curl/curl.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include <atomic>
#include <filesystem>

using presets_test::RecordingCURLDelegate;
using testing_support::FTPServer;

namespace {

fnd::Data someBytes(size_t count)
{
    fnd::Data bytes(count);
    for (size_t i = 0; i < count; ++i)
        bytes[i] = uint8_t(i * 7 + i / 251);
    return bytes;
}

void writeBytes(const std::string& path, const fnd::Data& bytes)
{
    ASSERT_TRUE(fnd::FileManager::writeFileAtomically(path, bytes));
}

class VTCURLHandleTest : public presets_test::PresetsTest {
protected:
    void SetUp() override
    {
        PresetsTest::SetUp();
        testing_support::writeSettingsFile("");
        server = FTPServer::start({"locked"});
        delegate = std::make_shared<RecordingCURLDelegate>();
    }
    void TearDown() override
    {
        VTCURLHandle::setHandleFactoryForTesting({});
        testing_support::writeSettingsFile("");
        PresetsTest::TearDown();
    }

    // Runs the upload on a thread of its own, as the share screen does, and
    // turns the main loop until the delegate has heard.
    void upload(const std::string& path, const std::string& directory)
    {
        auto thread = fnd::Thread::detach([=, this, weak = std::weak_ptr<VTCURLHandleDelegate>(delegate)] {
            VTCURLHandle::uploadFileFromPath(path, directory, server->user, server->password, weak);
        });
        ASSERT_TRUE(fnd::RunLoop::main().runUntil([&] { return !delegate->messages.empty(); }, 30));
        thread->join();
    }
    void download(const std::string& url, const std::string& path)
    {
        VTCURLHandle::downloadFileFromFTPPath(url, path, server->user, server->password, delegate);
    }

    std::unique_ptr<FTPServer> server;
    std::shared_ptr<RecordingCURLDelegate> delegate;
    const std::string local = presets_test::libraryFile("preset.tmp");
};

TEST_F(VTCURLHandleTest, UploadStoresTheFileUnderItsCodeAndItDownloadsBack)
{
    const fnd::Data bytes = someBytes(300'000);
    writeBytes(local, bytes);
    const std::string code = fnd::format("%X", unsigned(crc32(0, bytes.data(), uInt(bytes.size()))));

    std::vector<int64_t> percents;
    bool progressOnMainThread = true;
    auto token = fnd::NotificationCenter::defaultCenter().observe(
        kPresetSharingProgressChangedNotification, nullptr, [&](const fnd::Notification& note) {
            progressOnMainThread = progressOnMainThread && fnd::Thread::isMainThread();
            percents.push_back(note.objectValue().integerValue());
        });
    upload(local, server->rootURL());

    EXPECT_EQ(delegate->messages, std::vector<std::string>{"uploaded " + code});
    EXPECT_TRUE(delegate->allOnMainThread);
    auto stored = fnd::FileManager::readFile(server->root + "/" + code);
    ASSERT_TRUE(stored);
    EXPECT_EQ(*stored, bytes);

    EXPECT_TRUE(progressOnMainThread);
    ASSERT_GE(percents.size(), 2u);
    EXPECT_EQ(percents.front(), 20);
    EXPECT_EQ(percents.back(), 100);
    for (size_t i = 1; i + 1 < percents.size(); ++i) {
        EXPECT_GE(percents[i], 20);
        EXPECT_LE(percents[i], 70);
        EXPECT_GE(percents[i], percents[i - 1]);
    }

    const std::string back = presets_test::libraryFile("back");
    delegate->messages.clear();
    download(server->rootURL() + code, back);
    EXPECT_EQ(delegate->messages, std::vector<std::string>{"downloaded " + back});
    EXPECT_EQ(fnd::FileManager::readFile(back).value(), bytes);
}

TEST_F(VTCURLHandleTest, FailuresReachTheDelegate)
{
    download(server->rootURL() + "ABC123", local);
    ASSERT_EQ(delegate->messages.size(), 1u);
    const std::string error = delegate->messages[0].substr(std::string("download failed: ").size());
    EXPECT_TRUE(VTCURLHandle::isMissingFileError(error)) << delegate->messages[0];
    EXPECT_FALSE(VTCURLHandle::isMissingFileError(curl_easy_strerror(CURLE_COULDNT_CONNECT)));
    EXPECT_FALSE(std::filesystem::exists(local));

    writeBytes(local, someBytes(100));
    delegate->messages.clear();
    upload(local, server->rootURL() + "locked/");
    EXPECT_EQ(delegate->messages, std::vector<std::string>{"upload failed: CURL upload error"});

    delegate->messages.clear();
    upload(presets_test::libraryFile("missing"), server->rootURL());
    EXPECT_EQ(delegate->messages, std::vector<std::string>{"upload failed: File open error"});
}

TEST_F(VTCURLHandleTest, NoHandleIsReportedInBothDirections)
{
    VTCURLHandle::setHandleFactoryForTesting([]() -> CURL* { return nullptr; });
    writeBytes(local, someBytes(100));
    upload(local, server->rootURL());
    download(server->rootURL() + "ABC", presets_test::libraryFile("x"));
    EXPECT_EQ(delegate->messages,
              (std::vector<std::string>{"upload failed: CURL upload error",
                                        std::string("download failed: ") + curl_easy_strerror(CURLE_FAILED_INIT)}));
}

TEST_F(VTCURLHandleTest, TheTraceNeverShowsThePassword)
{
    testing_support::writeSettingsFile("preset_transfer_verbose = yes\n");
    testing_support::LogCapture log;
    writeBytes(local, someBytes(100));
    upload(local, server->rootURL());
    download(server->rootURL() + "NOPE", presets_test::libraryFile("x"));
    EXPECT_TRUE(log.contains("USER " + server->user)) << log.text();
    EXPECT_FALSE(log.contains(server->password)) << log.text();
}

TEST_F(VTCURLHandleTest, ASilentServerFailsAfterTheStallLimit)
{
    testing_support::writeSettingsFile("preset_transfer_timeout = 2\n");
    testing_support::SilentServer silent;
    std::atomic<bool> done = false;
    auto thread = fnd::Thread::detach([&, weak = std::weak_ptr<VTCURLHandleDelegate>(delegate)] {
        VTCURLHandle::downloadFileFromFTPPath("ftp://127.0.0.1:" + std::to_string(silent.port) + "/ABC", local, "u",
                                              "p", weak);
        done = true;
    });
    // Well below the 15 s connect limit and libcurl's own reply limit: only
    // the stall limit can end it in time.
    EXPECT_TRUE(fnd::RunLoop::main().runUntil([&] { return done.load(); }, 10));
    thread->join();
    ASSERT_EQ(delegate->messages.size(), 1u);
    EXPECT_EQ(delegate->messages[0].rfind("download failed: ", 0), 0u) << delegate->messages[0];
}

TEST_F(VTCURLHandleTest, DownloaderTakesItsArgumentsFromADictionary)
{
    const fnd::Data bytes = someBytes(1000);
    writeBytes(server->root + "/1A2B", bytes);
    fnd::Value arguments = fnd::Value::dictionary({{"k_param_0", fnd::Value(server->rootURL() + "1A2B")},
                                                   {"k_param_1", fnd::Value(local)},
                                                   {"k_param_2", fnd::Value(server->user)},
                                                   {"k_param_3", fnd::Value(server->password)}});
    VTCURLHandle::downloader(arguments, delegate);
    EXPECT_EQ(delegate->messages, std::vector<std::string>{"downloaded " + local});
    EXPECT_EQ(fnd::FileManager::readFile(local).value(), bytes);
}

}  // namespace
