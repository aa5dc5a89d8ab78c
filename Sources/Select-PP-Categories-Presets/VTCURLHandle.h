#pragma once

#include "foundation/Value.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>

typedef void CURL;

// Posted on the main thread with the upload's percent (a number) as object:
// 20 when the transfer starts, up to 70 while the file is sent, 100 when done.
inline constexpr std::string_view kPresetSharingProgressChangedNotification = "PresetSharingProgressChanged";

// The keys of downloader's argument dictionary: remote URL, local path, user
// name and password ("k_param_4", the delegate, travels beside it).
inline constexpr std::string_view kVTCURLHandleParamURL = "k_param_0";
inline constexpr std::string_view kVTCURLHandleParamPath = "k_param_1";
inline constexpr std::string_view kVTCURLHandleParamUser = "k_param_2";
inline constexpr std::string_view kVTCURLHandleParamPassword = "k_param_3";

// Settings of the transfers: a debug switch for libcurl's trace (the
// password is masked in it), and the seconds a stalled transfer may last.
inline constexpr std::string_view kPresetTransferVerboseSetting = "preset_transfer_verbose";
inline constexpr std::string_view kPresetTransferTimeoutSetting = "preset_transfer_timeout";
inline constexpr long kPresetTransferDefaultTimeoutSeconds = 30;
inline constexpr long kPresetTransferConnectTimeoutSeconds = 15;

inline constexpr std::string_view kVTCURLHandleFileOpenError = "File open error";
inline constexpr std::string_view kVTCURLHandleUploadError = "CURL upload error";

// What a transfer reports. Each screen answers only its own direction.
class VTCURLHandleDelegate {
public:
    virtual ~VTCURLHandleDelegate() = default;
    virtual void vtCurlHandleUploadSucceededWithCRC32(const std::string& /*code*/) {}
    virtual void vtCurlHandleUploadFailedWithErrorString(const std::string& /*error*/) {}
    virtual void vtCurlHandleDownloadSucceededWithFileAtPath(const std::string& /*path*/) {}
    virtual void vtCurlHandleDownloadFailedWithErrorString(const std::string& /*error*/) {}
};

// Preset files over FTP with libcurl's easy interface. Both transfers run
// synchronously on the calling thread; the delegate is not owned, and one
// that is gone when the result comes hears nothing.
class VTCURLHandle {
public:
    using Delegate = std::weak_ptr<VTCURLHandleDelegate>;
    // Makes each transfer's easy handle; tests replace it to see a failure.
    using HandleFactory = std::function<CURL*()>;

    // Uploads the file as `ftpDirectory` + its code, on a background thread:
    // progress is posted on the main thread (waiting for each delivery), and
    // the result is sent to the delegate on the main thread without waiting.
    static void uploadFileFromPath(const std::string& path, const std::string& ftpDirectory,
                                   const std::string& userName, const std::string& password, Delegate delegate);
    // Downloads `url` to `path` (failing on a server error, and on more than
    // a preset file's size); the result reaches the delegate on this thread.
    static void downloadFileFromFTPPath(const std::string& url, const std::string& path, const std::string& userName,
                                        const std::string& password, Delegate delegate);
    // The download with its strings under the k_param keys, without failing
    // on a server error (whatever the server sends is kept).
    static void downloader(const fnd::Value& arguments, Delegate delegate);
    static void notifyProgressWithObject(unsigned percent);
    // Whether a download's error text says the server has no such file:
    // libcurl names it by the failed SIZE or by the failed RETR, depending on
    // how far the server lets it go.
    static bool isMissingFileError(std::string_view error);

    // An empty factory restores curl_easy_init.
    static void setHandleFactoryForTesting(HandleFactory factory);
};
