#pragma once

#include "foundation/Date.h"
#include "foundation/Value.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// The codec helpers of the HTTP request engine: gzip in memory and between
// files, Base64, HTTP dates, the default User-Agent text and MIME types.
// They are class methods of the request: `WCHTTPRequest` derives from this
// class so that `WCHTTPRequest::uncompressZippedData(...)` reads as designed.
class WCHTTPRequestCodecs {
public:
    // The in-memory decoder gives up (nil) once the decoded size would pass
    // this many bytes, so a small hostile body cannot exhaust memory.
    static constexpr size_t kDefaultMaximumUncompressedSize = size_t{64} << 20;
    static constexpr size_t kFileChunkSize = 16384;

    // gzip or zlib data (detected from the header) decoded; the same data when
    // it is empty; nil when it is corrupt, cut short, or would decode to more
    // than `maximumSize` bytes.
    static std::optional<fnd::Data> uncompressZippedData(const fnd::Data& data,
                                                         size_t maximumSize = kDefaultMaximumUncompressedSize);
    // 0 on success; 1 when the destination cannot be created; -1 for a read or
    // write error (a missing source counts as a read error); -3 for corrupt or
    // truncated data; otherwise zlib's own code.
    static int uncompressZippedDataFromFile(const std::string& sourcePath, const std::string& destinationPath);
    // The same between open file descriptors, streaming in 16 KiB chunks.
    static int uncompressZippedDataFromSource(int sourceFd, int destinationFd);

    // gzip data; the same data when it is empty; nil when the encoder cannot start.
    static std::optional<fnd::Data> compressData(const fnd::Data& data);
    static int compressDataFromFile(const std::string& sourcePath, const std::string& destinationPath);
    static int compressDataFromSource(int sourceFd, int destinationFd);

    // RFC 4648 Base64 with "=" padding and no line breaks.
    static std::string base64forData(const fnd::Data& data);
    static std::string base64forData(const uint8_t* bytes, size_t length);

    // "Sun, 06 Nov 1994 08:49:37 GMT" or "06 Nov 1994 08:49 GMT" (weekday and
    // seconds optional); nil for anything else, RFC 850 and asctime forms included.
    static std::optional<fnd::Date> dateFromRFC1123String(std::string_view text);

    // The four facts of the running system the User-Agent names.
    struct PlatformFacts {
        std::string model;             // e.g. "x86_64"
        std::string systemName;        // e.g. "Linux"
        std::string systemVersion;     // e.g. "6.1.0"
        std::string localeIdentifier;  // e.g. "en_US"
        static PlatformFacts current();
    };
    // "Name Version (model; system version; locale)" from the bundle's info
    // dictionary; nil when it names no application ("CFBundleDisplayName" or
    // "CFBundleName").
    // Worked out on each call from the main bundle's information values.
    static std::optional<std::string> defaultUserAgentString();
    static std::optional<std::string> defaultUserAgentString(const fnd::Value& bundleInfo);
    static std::optional<std::string> defaultUserAgentString(const fnd::Value& bundleInfo, const PlatformFacts& facts);

    // nil when no file exists at the path; otherwise the MIME type of its
    // extension, or "application/octet-stream" for an unknown one.
    static std::optional<std::string> mimeTypeForFileAtPath(const std::string& path);
};
