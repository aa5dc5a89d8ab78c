#pragma once

#include "webclient/WCHTTPRequest.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

// String encodings a form is written in, by the platform's numbers.
enum WCStringEncoding : uint32_t {
    WCASCIIStringEncoding = 1,
    WCUTF8StringEncoding = 4,
    WCISOLatin1StringEncoding = 5,
    WCWindowsCP1252StringEncoding = 12,
};

// The multipart boundary, unless some content holds "--" and it: then that
// body gets a fresh random one, so content never forges a part. Files are
// read once: scanned while they are copied, the body started again in the
// rare case one holds the delimiter.
inline constexpr std::string_view kWCFormDataBoundary = "0xKhTmLbOuNdArY";

// A request that posts an HTML form: named values URL-encoded
// ("application/x-www-form-urlencoded"), or, once a file or a block of bytes
// is added, every entry as a part of "multipart/form-data", assembled on
// disk so that large files are streamed rather than held.
class WCFormDataRequest : public WCHTTPRequest {
public:
    enum PostFormat : int32_t { WCMultipartFormDataPostFormat = 0, WCURLEncodedPostFormat = 1 };

    struct ValueEntry {
        std::string value;  // the value's text
        std::string key;
    };
    struct FileEntry {
        std::variant<std::string, fnd::Data> data;  // a file's path, or the bytes
        std::string contentType;
        std::string fileName;
        std::string key;
    };

    static std::shared_ptr<WCFormDataRequest> requestWithURL(std::optional<fnd::URL> url);
    explicit WCFormDataRequest(std::optional<fnd::URL> url);  // initWithURL:

    void addPostValue(const fnd::Value& value, const std::string& key);
    void setPostValue(const fnd::Value& value, const std::string& key);
    // A path where no file exists (or a folder) fails the request at once
    // with code 6; the file name defaults to the path's last component and
    // the type to the file's MIME type.
    void addFile(const std::string& path, const std::string& key);
    void addFile(const std::string& path, std::optional<std::string> fileName, std::optional<std::string> contentType,
                 const std::string& key);
    // Bytes are named "file" and typed "application/octet-stream" by default.
    void addData(const fnd::Data& data, const std::string& key);
    void addData(const fnd::Data& data, std::optional<std::string> fileName, std::optional<std::string> contentType,
                 const std::string& key);
    void setFile(const std::string& path, const std::string& key);
    void setFile(const std::string& path, std::optional<std::string> fileName, std::optional<std::string> contentType,
                 const std::string& key);
    void setData(const fnd::Data& data, const std::string& key);
    void setData(const fnd::Data& data, std::optional<std::string> fileName, std::optional<std::string> contentType,
                 const std::string& key);

    void buildPostBody() override;
    void buildURLEncodedPostBody();
    void buildMultipartFormDataPostBody();
    // The text in the form's encoding, appended to the body.
    void appendPostString(std::string_view text);
    // Percent-encoded in the form's encoding: everything but letters,
    // digits, "-", "." and "_"; "" when the text has no form in the encoding.
    std::string encodeURL(std::string_view text) const;
    std::shared_ptr<WCFormDataRequest> copyWithZone() const;

    std::vector<ValueEntry> postData() const;
    void setPostData(std::vector<ValueEntry> entries);
    std::vector<FileEntry> fileData() const;
    void setFileData(std::vector<FileEntry> entries);
    int32_t postFormat() const;
    void setPostFormat(int32_t format);
    uint32_t stringEncoding() const;
    void setStringEncoding(uint32_t encoding);

protected:
    std::shared_ptr<WCHTTPRequest> emptyCopy() const override;

private:
    void removeFileEntries(const std::string& key);
    // The text as bytes in the form's encoding; nothing when it has no form there.
    std::optional<std::string> converted(std::string_view text) const;
    // The fixed boundary, unless a value or a block of bytes holds its
    // delimiter; files are checked while they are copied.
    std::string multipartBoundary() const;
    bool entriesInMemoryHold(const std::string& boundary) const;
    // Every part and the closing delimiter; false, and stopped there, when a
    // file turned out to hold the delimiter or could not be read (the request
    // has failed then).
    bool appendMultipartParts(const std::string& boundary);
    // The body written so far, and cutting it back to where the parts began
    // (false, with the request failed, when the file cannot be cut).
    uint64_t postBodySize() const;
    bool truncatePostBody(uint64_t size);

    mutable std::mutex formMutex_;
    std::vector<ValueEntry> postData_;
    std::vector<FileEntry> fileData_;
    int32_t postFormat_ = WCURLEncodedPostFormat;
    uint32_t stringEncoding_ = WCUTF8StringEncoding;
};
