#include "WCHTTPRequestProgressTestSupport.h"

#include "webclient/WCHTTPRequestErrors.h"

#include "foundation/FileManager.h"
#include "foundation/Paths.h"

#include <filesystem>

using namespace wc_request_test;

namespace {

constexpr size_t kDownloadLength = 5000;

const fnd::Data& original()
{
    static const fnd::Data bytes = patternBytes(kDownloadLength);
    return bytes;
}

fnd::Data firstBytes(size_t count) { return fnd::Data(original().begin(), original().begin() + count); }

// The file's bytes, or "<missing>" as text when it does not exist.
fnd::Data contentsOf(const std::string& path)
{
    auto read = fnd::FileManager::readFile(path);
    if (!read)
        return fnd::Data{'<', 'm', 'i', 's', 's', 'i', 'n', 'g', '>'};
    return read.value();
}

fnd::Data dataOf(const std::string& value) { return fnd::Data(value.begin(), value.end()); }

// Served by nginx under /files/ and /gzip/ (labelled gzip there).
void serveFile(const std::string& name, const fnd::Data& bytes)
{
    const std::string path = nginx().root + "/" + name;
    ASSERT_TRUE(fnd::FileManager::writeFile(path, bytes));
    std::filesystem::permissions(path,
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                                     std::filesystem::perms::group_read | std::filesystem::perms::others_read);
}

// An output stream over the temporary file that takes half of what it is
// given, and fails the write numbered `failingWrite` (from 1; 0: never).
class HalvingOutputStream final : public fnd::OutputStream {
public:
    HalvingOutputStream(const std::string& path, int failingWrite)
        : file_(fnd::OutputStream::toFile(path, false)), failingWrite_(failingWrite)
    {
    }
    bool open() override
    {
        status_ = file_->open() ? Status::Open : Status::Error;
        return status_ == Status::Open;
    }
    ssize_t write(const uint8_t* buffer, size_t length) override
    {
        if (++writes_ == failingWrite_) {
            error_ = fnd::Error::make("test", 28, "no space left");
            status_ = Status::Error;
            return -1;
        }
        return file_->write(buffer, std::max<size_t>(1, length / 2));
    }
    void close() override
    {
        file_->close();
        status_ = Status::Closed;
    }

private:
    std::unique_ptr<fnd::OutputStream> file_;
    int failingWrite_;
    int writes_ = 0;
};

class WCHTTPRequestDownloadTest : public WCHTTPRequestTest {
protected:
    void SetUp() override
    {
        WCHTTPRequestTest::SetUp();
        static const bool served = [] {
            serveFile("download.bin", original());
            serveFile("empty.bin", {});
            serveFile("download.gz", *WCHTTPRequest::compressData(original()));
            auto corrupt = *WCHTTPRequest::compressData(original());
            std::fill(corrupt.begin() + 20, corrupt.begin() + 60, uint8_t{0x55});
            serveFile("corrupt.gz", corrupt);
            return true;
        }();
        EXPECT_TRUE(served);
        destination = fnd::Paths::appendingPathComponent(fnd::Paths::libraryDirectory(), "destination.bin");
        partial = fnd::Paths::appendingPathComponent(fnd::Paths::libraryDirectory(), "partial.bin");
        fnd::FileManager::removeItem(destination);
        fnd::FileManager::removeItem(partial);
        temporaryFilesBefore = temporaryFiles();
    }

    static std::vector<std::string> temporaryFiles()
    {
        auto names = fnd::FileManager::contentsOfDirectory(fnd::Paths::temporaryDirectory());
        return names ? names.value() : std::vector<std::string>{};
    }

    std::shared_ptr<WCHTTPRequest> download(const std::string& target, bool resume = false)
    {
        auto request = WCHTTPRequest::requestWithURL(url(target));
        request->setDownloadDestinationPath(destination);
        request->setAllowResumeForFileDownloads(resume);
        return request;
    }

    // A canned responder's answers, by path.
    std::string cannedURL(const std::vector<std::pair<std::string, fnd::Data>>& replies)
    {
        canned = testing_support::PythonResponder::start("canned");
        for (const auto& [path, reply] : replies) {
            std::string name = path;
            std::replace(name.begin(), name.end(), '/', '_');
            EXPECT_TRUE(fnd::FileManager::writeFile(canned->folder + "/reply" + name, reply));
        }
        return "http://127.0.0.1:" + std::to_string(canned->port);
    }

    static fnd::Data reply(const std::string& head, const fnd::Data& body)
    {
        fnd::Data bytes =
            dataOf(head + "Content-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n");
        bytes.insert(bytes.end(), body.begin(), body.end());
        return bytes;
    }

    std::string destination;
    std::string partial;
    std::vector<std::string> temporaryFilesBefore;
    std::unique_ptr<testing_support::PythonResponder> canned;
};

TEST_F(WCHTTPRequestDownloadTest, ADownloadReplacesItsDestinationDecodedWhenGzipAndLeavesNoTemporaryFile)
{
    struct Case {
        const char* path;
        int64_t code;
        fnd::Data destination;
    };
    const Case cases[] = {
        {"/files/download.bin", 0, original()},
        {"/files/empty.bin", 0, {}},
        {"/gzip/download.gz", 0, original()},
        {"/gzip/corrupt.gz", WCFileManagementError, dataOf("old")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        ASSERT_TRUE(fnd::FileManager::writeFile(destination, dataOf("old")));
        auto request = download(httpURL(c.path));
        request->startSynchronous();
        EXPECT_EQ(errorCode(*request), c.code) << errorText(*request);
        if (c.code != 0) {
            EXPECT_TRUE(errorText(*request).starts_with("Decompression of " + fnd::Paths::temporaryDirectory()));
            EXPECT_NE(errorText(*request).find(" failed with code -3"), std::string::npos) << errorText(*request);
        }
        EXPECT_EQ(contentsOf(destination), c.destination);
        EXPECT_FALSE(request->temporaryFileDownloadPath());
        EXPECT_EQ(temporaryFiles(), temporaryFilesBefore);
        EXPECT_FALSE(request->rawResponseData());
    }
}

TEST_F(WCHTTPRequestDownloadTest, AFolderInTheDestinationsPlaceIsNeverRemoved)
{
    ASSERT_TRUE(fnd::FileManager::createDirectory(destination));
    ASSERT_TRUE(fnd::FileManager::writeFile(destination + "/kept.txt", dataOf("kept")));
    auto request = download(httpURL("/files/download.bin"));
    request->startSynchronous();
    EXPECT_EQ(errorCode(*request), WCFileManagementError) << errorText(*request);
    EXPECT_EQ(contentsOf(destination + "/kept.txt"), dataOf("kept"));
    // The body stays where it arrived, not lost.
    ASSERT_TRUE(request->temporaryFileDownloadPath());
    EXPECT_EQ(contentsOf(*request->temporaryFileDownloadPath()), original());
    ASSERT_TRUE(fnd::FileManager::removeItem(*request->temporaryFileDownloadPath()));
    ASSERT_TRUE(fnd::FileManager::removeItem(destination));
}

TEST_F(WCHTTPRequestDownloadTest, AResumedDownloadAsksForTheRestAndAppendsItOrStartsAgainOnAWholeBody)
{
    const std::string whole = cannedURL({{"/whole", reply("HTTP/1.1 200 OK\r\n", original())}});
    struct Case {
        std::string target;
        int status;
        std::vector<std::string> sizes;
    };
    const Case cases[] = {
        {httpURL("/files/download.bin"), 206, {"download download-size 5000"}},
        {whole + "/whole", 200, {"download download-size 6000", "download download-size -1000"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        ASSERT_TRUE(fnd::FileManager::writeFile(partial, firstBytes(1000)));
        auto request = download(c.target, true);
        request->setTemporaryFileDownloadPath(partial);
        auto progress = std::make_shared<ProgressLog>("download");
        request->setDownloadProgressDelegate(progress);
        request->startSynchronous();
        ASSERT_FALSE(request->error()) << errorText(*request);
        EXPECT_EQ(request->requestHeaders()->value("Range"), "bytes=1000-");
        EXPECT_EQ(request->responseStatusCode(), c.status);
        EXPECT_EQ(contentsOf(destination), original());
        EXPECT_FALSE(fnd::FileManager::fileExists(partial));
        std::vector<std::string> sizes;
        std::copy_if(progress->lines().begin(), progress->lines().end(), std::back_inserter(sizes),
                     [](const std::string& line) { return line.starts_with("download download-size"); });
        EXPECT_EQ(sizes, c.sizes);
        EXPECT_EQ(progress->lastProgress(), 1.0f);
    }
}

TEST_F(WCHTTPRequestDownloadTest, APartialFileAlreadyWholeIsFinishedAndARangeElsewhereFailsKeepingIt)
{
    const std::string elsewhere = cannedURL(
        {{"/elsewhere", reply("HTTP/1.1 206 Partial Content\r\nContent-Range: bytes 0-4999/5000\r\n", original())}});
    struct Case {
        std::string target;
        fnd::Data partialFile;
        int64_t code;
        fnd::Data destination;
    };
    const Case cases[] = {
        {httpURL("/files/download.bin"), original(), 0, original()},
        {elsewhere + "/elsewhere", firstBytes(1000), WCFileManagementError, dataOf("<missing>")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        fnd::FileManager::removeItem(destination);
        ASSERT_TRUE(fnd::FileManager::writeFile(partial, c.partialFile));
        auto request = download(c.target, true);
        request->setTemporaryFileDownloadPath(partial);
        request->startSynchronous();
        EXPECT_EQ(errorCode(*request), c.code) << errorText(*request);
        EXPECT_EQ(contentsOf(destination), c.destination);
        if (c.code != 0) {
            EXPECT_EQ(errorText(*request), "Unexpected range in the response for file at path '" + partial + "'");
            EXPECT_EQ(contentsOf(partial), c.partialFile) << "kept for a later resume";
        } else {
            EXPECT_EQ(request->responseStatusCode(), 416);
        }
    }
}

TEST_F(WCHTTPRequestDownloadTest, TheBodyOfARedirectNeverReachesTheFile)
{
    const std::string server =
        cannedURL({{"/moved", reply("HTTP/1.1 302 Found\r\nLocation: /target\r\n", dataOf("<html>moved</html>"))},
                   {"/target", reply("HTTP/1.1 200 OK\r\n", original())}});
    auto request = download(server + "/moved", true);
    request->setTemporaryFileDownloadPath(partial);
    request->startSynchronous();
    ASSERT_FALSE(request->error()) << errorText(*request);
    EXPECT_EQ(contentsOf(destination), original());
}

TEST_F(WCHTTPRequestDownloadTest, ACancelledDownloadKeepsItsPartialFileOnlyWhenItMayResume)
{
    auto slow = testing_support::PythonResponder::start("by-path");
    for (bool resume : {false, true}) {
        SCOPED_TRACE(resume ? "resumable" : "not resumable");
        auto request = download("http://127.0.0.1:" + std::to_string(slow->port) + "/partial", resume);
        request->setTemporaryFileDownloadPath(partial);
        WorkerRun run(request);
        ASSERT_TRUE(fnd::RunLoop::current().runUntil([&] { return contentsOf(partial) == dataOf("0123456789"); }, 20))
            << "the first bytes were written";
        request->cancel();
        ASSERT_TRUE(run.waitUntilDone());
        EXPECT_EQ(errorCode(*request), WCRequestCancelledErrorType);
        EXPECT_EQ(fnd::FileManager::fileExists(partial), resume);
        if (resume) {
            EXPECT_EQ(contentsOf(partial), dataOf("0123456789")) << "the bytes received, no tail for the rest promised";
        }
        EXPECT_FALSE(fnd::FileManager::fileExists(destination));
        fnd::FileManager::removeItem(partial);
    }
}

TEST_F(WCHTTPRequestDownloadTest, ShortWritesAreWrittenAgainAndAFailedWriteFailsTheRequest)
{
    struct Case {
        int failingWrite;
        int64_t code;
        fnd::Data destination;
    };
    const Case cases[] = {{0, 0, original()}, {2, WCFileManagementError, dataOf("<missing>")}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.failingWrite);
        fnd::FileManager::removeItem(destination);
        auto request = download(httpURL("/files/download.bin"));
        request->setTemporaryFileDownloadPath(partial);
        request->setFileDownloadOutputStream(std::make_shared<HalvingOutputStream>(partial, c.failingWrite));
        request->fileDownloadOutputStream()->open();
        request->startSynchronous();
        EXPECT_EQ(errorCode(*request), c.code) << errorText(*request);
        if (c.code != 0) {
            EXPECT_EQ(errorText(*request), "Failed to write to file at path '" + partial + "'");
        }
        EXPECT_EQ(contentsOf(destination), c.destination);
        EXPECT_FALSE(fnd::FileManager::fileExists(partial)) << "moved, or deleted without resume";
    }
}

}  // namespace
