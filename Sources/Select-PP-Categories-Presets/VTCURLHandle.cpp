#include "Select-PP-Categories-Presets/VTCURLHandle.h"

#include "Select-PP-Categories-Presets/PresetCodeFile.h"

#include "foundation/FileManager.h"
#include "foundation/Log.h"
#include "foundation/NotificationCenter.h"
#include "foundation/RunLoop.h"
#include "foundation/Settings.h"
#include "services/CurlGlobal.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace {

std::mutex g_factoryLock;
VTCURLHandle::HandleFactory g_factory;

struct EasyCleanup {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
using Easy = std::unique_ptr<CURL, EasyCleanup>;

// A handle, or null when libcurl cannot be set up or no handle can be made.
Easy makeHandle()
{
    if (!svc::ensureCurlInitialised())
        return nullptr;
    std::lock_guard lock(g_factoryLock);
    return Easy(g_factory ? g_factory() : curl_easy_init());
}

// libcurl's trace, when the debug setting asks for it, goes to our log with
// the password masked wherever it shows (the FTP PASS command carries it).
int traceToLog(CURL*, curl_infotype type, char* data, size_t size, void* password)
{
    if (type != CURLINFO_TEXT && type != CURLINFO_HEADER_IN && type != CURLINFO_HEADER_OUT)
        return 0;
    std::string line(data, size);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.pop_back();
    const std::string& secret = *static_cast<const std::string*>(password);
    for (size_t at; !secret.empty() && (at = line.find(secret)) != std::string::npos;)
        line.replace(at, secret.size(), "****");
    fnd::log("FTP: " + line);
    return 0;
}

// The options both directions share. A stalled server (below 1 byte/s, or a
// reply that never comes) ends the transfer after the configured seconds.
void setCommonOptions(CURL* handle, const std::string& url, const std::string& credentials, const std::string& password)
{
    const fnd::Settings& settings = fnd::Settings::shared();
    const long stallSeconds =
        std::max<long>(1, long(settings.integer(kPresetTransferTimeoutSetting, kPresetTransferDefaultTimeoutSeconds)));
    curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "ftp");
    curl_easy_setopt(handle, CURLOPT_USERPWD, credentials.c_str());
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT, kPresetTransferConnectTimeoutSeconds);
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_TIME, stallSeconds);
    curl_easy_setopt(handle, CURLOPT_SERVER_RESPONSE_TIMEOUT, stallSeconds);
    if (settings.boolean(kPresetTransferVerboseSetting, false)) {
        curl_easy_setopt(handle, CURLOPT_DEBUGFUNCTION, traceToLog);
        curl_easy_setopt(handle, CURLOPT_DEBUGDATA, &password);
        curl_easy_setopt(handle, CURLOPT_VERBOSE, 1L);
    }
}

void sendOnMainThread(const VTCURLHandle::Delegate& delegate, std::function<void(VTCURLHandleDelegate&)> message)
{
    fnd::RunLoop::performOnMainThread([delegate, message = std::move(message)] {
        if (auto receiver = delegate.lock())
            message(*receiver);
    });
}

struct UploadSource {
    const fnd::Data& bytes;
    size_t sent = 0;
};

size_t readUploadBytes(char* buffer, size_t size, size_t count, void* state)
{
    auto& source = *static_cast<UploadSource*>(state);
    size_t length = std::min(size * count, source.bytes.size() - source.sent);
    std::memcpy(buffer, source.bytes.data() + source.sent, length);
    source.sent += length;
    return length;
}

int reportUploadProgress(void*, curl_off_t, curl_off_t, curl_off_t uploadTotal, curl_off_t uploaded)
{
    VTCURLHandle::notifyProgressWithObject(20 + (uploadTotal > 0 ? unsigned(uploaded * 50 / uploadTotal) : 0));
    return 0;
}

// The download's file, opened on the first block; a transfer bigger than a
// preset file can be is stopped.
struct DownloadTarget {
    const std::string& path;
    FILE* file = nullptr;
    size_t written = 0;
    bool tooBig = false;

    ~DownloadTarget() { close(); }
    void close()
    {
        if (file)
            std::fclose(file);
        file = nullptr;
    }
};

size_t writeDownloadBytes(char* data, size_t size, size_t count, void* state)
{
    auto& target = *static_cast<DownloadTarget*>(state);
    const size_t length = size * count;
    if (target.written + length > PresetCodeFile::kMaxFileBytes) {
        target.tooBig = true;
        return 0;
    }
    if (!target.file && !(target.file = std::fopen(target.path.c_str(), "wb")))
        return 0;
    target.written += length;
    return std::fwrite(data, 1, length, target.file);
}

void download(const std::string& url, const std::string& path, const std::string& userName, const std::string& password,
              bool failOnError, const VTCURLHandle::Delegate& delegate)
{
    auto report = [&](const std::function<void(VTCURLHandleDelegate&)>& message) {
        if (auto receiver = delegate.lock())
            message(*receiver);
    };
    Easy handle = makeHandle();
    if (!handle) {
        std::string error = curl_easy_strerror(CURLE_FAILED_INIT);
        report([&](VTCURLHandleDelegate& d) { d.vtCurlHandleDownloadFailedWithErrorString(error); });
        return;
    }
    const std::string credentials = userName + ":" + password;
    DownloadTarget target{path};
    setCommonOptions(handle.get(), url, credentials, password);
    curl_easy_setopt(handle.get(), CURLOPT_WRITEFUNCTION, writeDownloadBytes);
    curl_easy_setopt(handle.get(), CURLOPT_WRITEDATA, &target);
    curl_easy_setopt(handle.get(), CURLOPT_FAILONERROR, failOnError ? 1L : 0L);
    const CURLcode result = curl_easy_perform(handle.get());
    handle.reset();
    target.close();
    if (result == CURLE_OK) {
        report([&](VTCURLHandleDelegate& d) { d.vtCurlHandleDownloadSucceededWithFileAtPath(path); });
        return;
    }
    // A partial file is never left behind to be mistaken for a preset.
    if (target.written > 0 || target.tooBig)
        fnd::FileManager::removeItem(path);
    fnd::log("curl told us " + std::to_string(int(result)));
    std::string error = target.tooBig ? std::string(kPresetCodeUnusableMessage) : curl_easy_strerror(result);
    report([&](VTCURLHandleDelegate& d) { d.vtCurlHandleDownloadFailedWithErrorString(error); });
}

}  // namespace

void VTCURLHandle::uploadFileFromPath(const std::string& path, const std::string& ftpDirectory,
                                      const std::string& userName, const std::string& password, Delegate delegate)
{
    auto fail = [&](std::string_view error) {
        sendOnMainThread(delegate, [error = std::string(error)](VTCURLHandleDelegate& d) {
            d.vtCurlHandleUploadFailedWithErrorString(error);
        });
    };
    // The bytes are read once: the code is their checksum, and exactly these
    // bytes are sent, whatever happens to the file meanwhile.
    auto bytes = fnd::FileManager::readFile(path);
    if (!bytes) {
        fnd::log("Couldnt open '" + path + "': " + bytes.error().localizedDescription());
        fail(kVTCURLHandleFileOpenError);
        return;
    }
    const std::string code = PresetCodeFile::codeForBytes(*bytes);
    Easy handle = makeHandle();
    if (!handle) {
        fail(kVTCURLHandleUploadError);
        return;
    }
    notifyProgressWithObject(20);
    const std::string credentials = userName + ":" + password;
    UploadSource source{*bytes};
    setCommonOptions(handle.get(), ftpDirectory + code, credentials, password);
    curl_easy_setopt(handle.get(), CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(handle.get(), CURLOPT_READFUNCTION, readUploadBytes);
    curl_easy_setopt(handle.get(), CURLOPT_READDATA, &source);
    curl_easy_setopt(handle.get(), CURLOPT_INFILESIZE_LARGE, curl_off_t(bytes->size()));
    curl_easy_setopt(handle.get(), CURLOPT_XFERINFOFUNCTION, reportUploadProgress);
    curl_easy_setopt(handle.get(), CURLOPT_NOPROGRESS, 0L);
    const CURLcode result = curl_easy_perform(handle.get());
    handle.reset();
    if (result != CURLE_OK) {
        fnd::log("curl told us " + std::to_string(int(result)));
        fail(kVTCURLHandleUploadError);
        return;
    }
    notifyProgressWithObject(100);
    sendOnMainThread(delegate, [code](VTCURLHandleDelegate& d) { d.vtCurlHandleUploadSucceededWithCRC32(code); });
}

void VTCURLHandle::downloadFileFromFTPPath(const std::string& url, const std::string& path, const std::string& userName,
                                           const std::string& password, Delegate delegate)
{
    download(url, path, userName, password, true, delegate);
}

void VTCURLHandle::downloader(const fnd::Value& arguments, Delegate delegate)
{
    download(arguments[kVTCURLHandleParamURL].string(), arguments[kVTCURLHandleParamPath].string(),
             arguments[kVTCURLHandleParamUser].string(), arguments[kVTCURLHandleParamPassword].string(), false,
             delegate);
}

void VTCURLHandle::notifyProgressWithObject(unsigned percent)
{
    fnd::NotificationCenter::defaultCenter().postOnMainThread(
        fnd::Notification(std::string(kPresetSharingProgressChangedNotification), fnd::Value(int64_t(percent))), true);
}

bool VTCURLHandle::isMissingFileError(std::string_view error)
{
    return error.find("RETR failed") != std::string_view::npos ||
        error == curl_easy_strerror(CURLE_REMOTE_FILE_NOT_FOUND);
}

void VTCURLHandle::setHandleFactoryForTesting(HandleFactory factory)
{
    std::lock_guard lock(g_factoryLock);
    g_factory = std::move(factory);
}
