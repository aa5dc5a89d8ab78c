// The request body: collected in memory or in a file, built once (length,
// gzip form, method), and streamed whole on every attempt.
#include "webclient/WCHTTPRequest.h"

#include "webclient/WCHTTPRequestErrors.h"
#include "webclient/WCInputStream.h"

#include "foundation/FileManager.h"
#include "foundation/Log.h"
#include "foundation/Paths.h"
#include "foundation/UUID.h"

#include <vector>

namespace {

constexpr size_t kPostBodyFileCopyChunk = 262'144;

std::string newTemporaryPostBodyPath()
{
    return fnd::Paths::appendingPathComponent(fnd::Paths::temporaryDirectory(), fnd::newUUIDString());
}

}  // namespace

void WCHTTPRequest::setupPostBody()
{
    if (shouldStreamPostDataFromDisk()) {
        if (!postBodyFilePath()) {
            setPostBodyFilePath(newTemporaryPostBodyPath());
            setDidCreateTemporaryPostDataFile(true);
        }
        if (!postBodyWriteStream()) {
            std::shared_ptr<fnd::OutputStream> stream = fnd::OutputStream::toFile(*postBodyFilePath(), false);
            if (!stream->open())
                fnd::log("Cannot write the request body to " + *postBodyFilePath() + ": " +
                         stream->error().value_or(fnd::Error{}).localizedDescription());
            setPostBodyWriteStream(std::move(stream));
        }
        return;
    }
    std::lock_guard guard(propertyMutex_);
    if (!postBody_)
        postBody_ = std::make_shared<fnd::Data>();
}

void WCHTTPRequest::appendPostData(const fnd::Data& data) { appendPostData(data.data(), data.size()); }

void WCHTTPRequest::appendPostData(const uint8_t* bytes, size_t length)
{
    setupPostBody();
    if (length == 0)
        return;
    if (shouldStreamPostDataFromDisk()) {
        // A failed write leaves the stream in its error state; the file's
        // size then falls short of what was appended and the server sees
        // the body the file holds, so say where it went wrong.
        auto stream = postBodyWriteStream();
        if (stream->write(bytes, length) < 0)
            fnd::log("Cannot append to the request body: " +
                     stream->error().value_or(fnd::Error{}).localizedDescription());
        return;
    }
    std::lock_guard guard(propertyMutex_);
    postBody_->insert(postBody_->end(), bytes, bytes + length);
}

size_t WCHTTPRequest::firstPostBodyPieceLength() const
{
    // On disk, a first piece that ends the body file on a chunk boundary
    // puts every later piece at an aligned offset: the page cache then takes
    // each write in whole large pages instead of splitting them at both ends,
    // which made a 64 MiB file's copy a quarter slower behind a part header.
    auto path = postBodyFilePath();
    if (!shouldStreamPostDataFromDisk() || !path)
        return kPostBodyFileCopyChunk;
    auto attributes = fnd::FileManager::attributesOfItem(*path);
    const uint64_t written = attributes ? attributes.value().size : 0;
    return kPostBodyFileCopyChunk - static_cast<size_t>(written % kPostBodyFileCopyChunk);
}

bool WCHTTPRequest::appendPostDataFromFile(const std::string& path,
                                           const std::function<bool(std::string_view piece)>& inspect)
{
    setupPostBody();
    auto source = fnd::InputStream::withFile(path);
    // A body missing part of a file would go out as if whole: the request
    // fails instead.
    const auto fail = [&](const std::string& what) {
        failWithError(WCRequestError(WCFileManagementError,
                                     what + source->error().value_or(fnd::Error{}).localizedDescription()));
        return false;
    };
    if (!source->open())
        return fail("Cannot read " + path + " into the request body: ");
    std::vector<uint8_t> chunk(kPostBodyFileCopyChunk);
    size_t pieceLength = firstPostBodyPieceLength();
    for (;;) {
        const ssize_t count = source->read(chunk.data(), pieceLength);
        pieceLength = chunk.size();
        if (count < 0) {
            source->close();
            return fail("Reading " + path + " into the request body stopped: ");
        }
        if (count == 0)
            break;
        if (inspect &&
            !inspect(std::string_view(reinterpret_cast<const char*>(chunk.data()), static_cast<size_t>(count)))) {
            source->close();
            return false;
        }
        appendPostData(chunk.data(), static_cast<size_t>(count));
    }
    source->close();
    return true;
}

void WCHTTPRequest::buildPostBody()
{
    if (haveBuiltPostBody())
        return;
    if (auto bodyFile = postBodyFilePath()) {
        if (auto stream = postBodyWriteStream()) {
            stream->close();
            setPostBodyWriteStream(nullptr);
        }
        std::string measured = *bodyFile;
        if (shouldCompressRequestBody()) {
            measured = newTemporaryPostBodyPath();
            setCompressedPostBodyFilePath(measured);
            compressDataFromFile(*bodyFile, measured);
        }
        auto attributes = fnd::FileManager::attributesOfItem(measured);
        if (!attributes) {
            failWithError(WCRequestError(WCFileManagementError,
                                         "Failed to get attributes for file at path '" + measured + "'",
                                         attributes.error()));
            return;
        }
        setPostLength(attributes.value().size);
    } else {
        auto body = postBody();
        if (shouldCompressRequestBody() && body) {
            auto compressed = compressData(*body);
            setPostLength(compressed ? compressed->size() : 0);
            setCompressedPostBody(compressed ? std::make_shared<fnd::Data>(std::move(*compressed)) : nullptr);
        } else {
            setPostLength(body ? body->size() : 0);
        }
    }
    if (postLength() > 0) {
        const std::string method = requestMethod();
        if (method == "GET" || method == "DELETE" || method == "HEAD")
            setRequestMethod("POST");
        addRequestHeader("Content-Length", std::to_string(postLength()));
    }
    setHaveBuiltPostBody(true);
}

std::optional<fnd::Error> WCHTTPRequest::removePostDataFile()
{
    if (!didCreateTemporaryPostDataFile())
        return std::nullopt;
    setDidCreateTemporaryPostDataFile(false);
    std::optional<fnd::Error> failure;
    for (auto path : {postBodyFilePath(), compressedPostBodyFilePath()}) {
        if (!path || !fnd::FileManager::fileExists(*path))
            continue;
        auto removed = fnd::FileManager::removeItem(*path);
        if (!removed && !failure)
            failure =
                WCRequestError(WCFileManagementError, "Failed to delete file at path '" + *path + "'", removed.error());
    }
    setPostBodyFilePath(std::nullopt);
    setCompressedPostBodyFilePath(std::nullopt);
    return failure;
}

std::unique_ptr<fnd::InputStream> WCHTTPRequest::makePostBodyStream()
{
    setPostBodyReadStream(nullptr);
    // A redirect that turned the request into a GET left no length: the
    // body, even one still on disk, stays behind.
    if (postLength() == 0)
        return nullptr;
    std::unique_ptr<WCInputStream> stream;
    auto bodyFile = postBodyFilePath();
    if (shouldStreamPostDataFromDisk() && bodyFile && fnd::FileManager::fileExists(*bodyFile)) {
        auto compressed = compressedPostBodyFilePath();
        const bool useCompressed = compressed && fnd::FileManager::fileExists(*compressed);
        stream = WCInputStream::inputStreamWithFileAtPath(useCompressed ? *compressed : *bodyFile, self());
    } else {
        auto body = shouldCompressRequestBody() && compressedPostBody() ? compressedPostBody() : postBody();
        if (!body || body->empty())
            return nullptr;
        stream = WCInputStream::inputStreamWithData(*body, self());
    }
    setPostBodyReadStream(stream->stream());
    return stream;
}

void WCHTTPRequest::closePostBodyReadStream()
{
    auto body = postBodyReadStream();
    if (!body)
        return;
    // The read stream reads the body on its loop's thread; a close decided
    // on another thread (a cancel) waits its turn there.
    auto loop = runLoop_.lock();
    if (!loop || loop->isCurrent())
        body->close();
    else
        loop->post([body] { body->close(); }, runLoopMode());
}
