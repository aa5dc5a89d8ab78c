// Downloads to a file: the body goes to a temporary file while it arrives
// and is moved (or decoded, when gzip) to the destination at the end; with
// resume allowed a partial file survives a cancel or a failure and the next
// request asks only for the rest.
#include "webclient/WCHTTPRequest.h"

#include "webclient/WCHTTPRequestErrors.h"

#include "foundation/FileManager.h"
#include "foundation/Log.h"
#include "foundation/Paths.h"
#include "foundation/UUID.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <filesystem>

namespace {

// A "Content-Range" value: "bytes FIRST-LAST/LENGTH", or "bytes */LENGTH" for
// a range the server could not satisfy (no first byte then).
struct DownloadContentRange {
    std::optional<uint64_t> first;
    std::optional<uint64_t> length;
};

std::optional<uint64_t> downloadRangeNumber(std::string_view text)
{
    uint64_t value = 0;
    auto [end, problem] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (problem != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

std::optional<DownloadContentRange> parseDownloadContentRange(std::string_view text)
{
    constexpr std::string_view unit = "bytes ";
    if (!text.starts_with(unit))
        return std::nullopt;
    text.remove_prefix(unit.size());
    const size_t slash = text.find('/');
    if (slash == std::string_view::npos)
        return std::nullopt;
    const std::string_view span = text.substr(0, slash);
    DownloadContentRange range;
    range.length = downloadRangeNumber(text.substr(slash + 1));
    if (span == "*")
        return range;
    const size_t dash = span.find('-');
    if (dash == std::string_view::npos || !downloadRangeNumber(span.substr(dash + 1)))
        return std::nullopt;
    range.first = downloadRangeNumber(span.substr(0, dash));
    if (!range.first)
        return std::nullopt;
    return range;
}

fnd::Error downloadFileError(const std::string& message, const std::optional<fnd::Error>& cause)
{
    return cause ? WCRequestError(WCFileManagementError, message, *cause)
                 : WCRequestError(WCFileManagementError, message);
}

}  // namespace

bool WCHTTPRequest::updatePartialDownloadSize()
{
    auto temporary = temporaryFileDownloadPath();
    if (!allowResumeForFileDownloads() || !downloadDestinationPath() || !temporary ||
        !fnd::FileManager::fileExists(*temporary))
        return true;
    auto attributes = fnd::FileManager::attributesOfItem(*temporary);
    if (!attributes) {
        failWithError(
            downloadFileError("Failed to get attributes for file at path '" + *temporary + "'", attributes.error()));
        return false;
    }
    setPartialDownloadSize(attributes.value().size);
    return true;
}

std::optional<fnd::Error> WCHTTPRequest::removeTemporaryDownloadFile()
{
    auto temporary = temporaryFileDownloadPath();
    if (!temporary)
        return std::nullopt;
    std::optional<fnd::Error> failure;
    if (fnd::FileManager::fileExists(*temporary))
        if (auto removed = fnd::FileManager::removeItem(*temporary); !removed)
            failure = downloadFileError("Failed to delete file at path '" + *temporary + "'", removed.error());
    setTemporaryFileDownloadPath(std::nullopt);
    wroteTemporaryDownloadFile_ = false;
    return failure;
}

WCHTTPRequest::PartialFileUse WCHTTPRequest::partialFileUse() const
{
    const uint64_t partial = partialDownloadSize();
    // Only a request that asked for the rest of its file can be given it.
    if (!allowResumeForFileDownloads() || partial == 0)
        return PartialFileUse::rewrite;
    auto headers = responseHeaders();
    auto contentRange = headers ? headers->value("Content-Range") : std::nullopt;
    if (!contentRange)
        return PartialFileUse::rewrite;
    // A range continues the file only from the very byte the file ends at;
    // anything else appended would corrupt it.
    auto temporary = temporaryFileDownloadPath();
    if (!temporary)
        return PartialFileUse::mismatch;
    auto attributes = fnd::FileManager::attributesOfItem(*temporary);
    if (!attributes || attributes.value().size != partial)
        return PartialFileUse::mismatch;
    auto range = parseDownloadContentRange(*contentRange);
    const int status = responseStatusCode();
    if (status == 206 && range && range->first == partial)
        return PartialFileUse::append;
    if (status == 416 && range && !range->first && range->length == partial)
        return PartialFileUse::complete;
    return PartialFileUse::mismatch;
}

std::optional<fnd::Error> WCHTTPRequest::startDownloadFile()
{
    const PartialFileUse use = partialFileUse();
    partialFileUse_ = use;
    if (use == PartialFileUse::mismatch)
        return WCRequestError(WCFileManagementError,
                              "Unexpected range in the response for file at path '" +
                                  temporaryFileDownloadPath().value_or("") + "'");
    if (use == PartialFileUse::complete)
        return std::nullopt;
    if (use == PartialFileUse::rewrite && partialDownloadSize() > 0) {
        // Asked for the rest, the server sent everything: the size announced
        // with the response headers counted the partial file twice.
        incrementDownloadSizeBy(-static_cast<int64_t>(partialDownloadSize()));
        setPartialDownloadSize(0);
    }
    if (!temporaryFileDownloadPath())
        setTemporaryFileDownloadPath(
            fnd::Paths::appendingPathComponent(fnd::Paths::temporaryDirectory(), fnd::newUUIDString()));
    const std::string temporary = *temporaryFileDownloadPath();
    std::shared_ptr<fnd::OutputStream> stream = fnd::OutputStream::toFile(temporary, use == PartialFileUse::append);
    if (!stream->open())
        return downloadFileError("Failed to write to file at path '" + temporary + "'", stream->error());
    wroteTemporaryDownloadFile_ = true;
    setFileDownloadOutputStream(std::move(stream));
    return std::nullopt;
}

void WCHTTPRequest::writeToDownloadFile(const uint8_t* bytes, size_t length)
{
    // A response the engine follows up (a redirect, a challenge) is not the
    // download: its body must not reach the file, or the destination.
    if (needsRedirect() || authenticationNeeded() != 0)
        return;
    if (!fileDownloadOutputStream() && !partialFileUse_)
        if (auto failure = startDownloadFile()) {
            failWithError(failure);
            return;
        }
    auto stream = fileDownloadOutputStream();
    if (!stream)
        return;  // the body of an answer saying the file is already whole
    // Space taken a few megabytes ahead makes the file system's work per write
    // smaller; the bound keeps a length the server overstates from costing much.
    stream->reserveAhead(contentLength());
    // A stream may take less than it is given: the rest is written again.
    while (length > 0) {
        const ssize_t written = stream->write(bytes, length);
        if (written <= 0) {
            const std::string temporary = temporaryFileDownloadPath().value_or("");
            auto cause = stream->error();
            closeDownloadFile();
            if (!allowResumeForFileDownloads())
                if (auto failure = removeTemporaryDownloadFile())
                    fnd::log(failure->localizedDescription());
            failWithError(downloadFileError("Failed to write to file at path '" + temporary + "'", cause));
            return;
        }
        bytes += written;
        length -= static_cast<size_t>(written);
    }
}

void WCHTTPRequest::closeDownloadFile()
{
    if (auto stream = fileDownloadOutputStream()) {
        stream->close();
        setFileDownloadOutputStream(nullptr);
    }
    partialFileUse_.reset();
}

void WCHTTPRequest::abandonFileDownload()
{
    closeDownloadFile();
    if (wroteTemporaryDownloadFile_ && !allowResumeForFileDownloads())
        if (auto failure = removeTemporaryDownloadFile())
            fnd::log(failure->localizedDescription());
}

std::optional<fnd::Error> WCHTTPRequest::replaceDownloadDestination(const std::string& source,
                                                                    const std::string& destination)
{
    // Swapped in by one rename(2): whoever reads the destination finds the
    // old file or the new one, never neither. A temporary file on another
    // file system is first moved beside the destination, where it can be.
    const auto failedToMove = [&](const std::string& from, const fnd::Error& cause) {
        return downloadFileError("Failed to move file from '" + from + "' to '" + destination + "'", cause);
    };
    if (::rename(source.c_str(), destination.c_str()) == 0)
        return std::nullopt;
    if (errno != EXDEV)
        return failedToMove(source, fnd::FileManager::errorForErrno(errno, destination, true));
    const std::string beside =
        (std::filesystem::path(destination).parent_path() / std::filesystem::path(source).filename()).string();
    if (auto moved = fnd::FileManager::moveItem(source, beside); !moved)
        return failedToMove(source, moved.error());
    if (::rename(beside.c_str(), destination.c_str()) == 0)
        return std::nullopt;
    const fnd::Error cause = fnd::FileManager::errorForErrno(errno, destination, true);
    // Back where the request keeps it, so that its bytes are not lost.
    if (!fnd::FileManager::moveItem(beside, source))
        fnd::FileManager::removeItem(beside);
    return failedToMove(beside, cause);
}

std::optional<fnd::Error> WCHTTPRequest::finishFileDownload()
{
    // The next attempt carries on; the file waits for it.
    if (needsRedirect() || authenticationNeeded() != 0)
        return std::nullopt;
    if (!fileDownloadOutputStream() && !partialFileUse_) {
        // Bytes that never reached the file went to the data delegate.
        if (totalBytesRead() > 0)
            return std::nullopt;
        // An empty body still makes its file, and a range still has to fit.
        if (auto failure = startDownloadFile())
            return failure;
    }
    closeDownloadFile();
    auto temporary = temporaryFileDownloadPath();
    auto destination = downloadDestinationPath();
    if (!temporary || !destination)
        return std::nullopt;
    if (isResponseCompressed()) {
        // Decoded beside the destination first, so that a corrupt body
        // leaves the destination as it was.
        const std::string decoded = *destination + "." + fnd::newUUIDString();
        std::optional<fnd::Error> failure;
        if (const int result = uncompressZippedDataFromFile(*temporary, decoded); result != 0)
            failure = WCRequestError(WCFileManagementError,
                                     "Decompression of " + *temporary + " failed with code " + std::to_string(result));
        else
            failure = replaceDownloadDestination(decoded, *destination);
        if (failure && fnd::FileManager::fileExists(decoded))
            fnd::FileManager::removeItem(decoded);
        auto removal = removeTemporaryDownloadFile();
        return failure ? failure : removal;
    }
    auto failure = replaceDownloadDestination(*temporary, *destination);
    // A file that could not be put in place keeps its path, so its bytes are not lost.
    if (!fnd::FileManager::fileExists(*temporary)) {
        setTemporaryFileDownloadPath(std::nullopt);
        wroteTemporaryDownloadFile_ = false;
    }
    return failure;
}
