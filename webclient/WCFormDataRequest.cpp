#include "webclient/WCFormDataRequest.h"

#include "webclient/MultipartText.h"
#include "webclient/WCHTTPRequestErrors.h"

#include "foundation/FileManager.h"
#include "foundation/Log.h"
#include "foundation/Paths.h"
#include "foundation/URL.h"
#include "foundation/UUID.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iconv.h>
#include <unistd.h>

namespace {

constexpr const char* kFormDataDefaultFileName = "file";
constexpr const char* kFormDataDefaultContentType = "application/octet-stream";

// The IANA name of an encoding, for iconv and for the charset parameter.
std::string ianaCharsetName(uint32_t encoding)
{
    switch (encoding) {
    case WCASCIIStringEncoding: return "us-ascii";
    case WCISOLatin1StringEncoding: return "iso-8859-1";
    case WCWindowsCP1252StringEncoding: return "windows-1252";
    default: return "utf-8";
    }
}

std::string randomFormDataBoundary() { return std::string(kWCFormDataBoundary) + "-" + fnd::newUUIDString(); }

// UTF-8 text in another character set; nothing when a character has no form there.
std::optional<std::string> convertFromUTF8(std::string_view text, const std::string& charset)
{
    iconv_t converter = iconv_open(charset.c_str(), "UTF-8");
    if (converter == reinterpret_cast<iconv_t>(-1))
        return std::nullopt;
    std::string input(text);
    std::string output(input.size() * 4 + 4, '\0');
    char* in = input.data();
    size_t inLeft = input.size();
    char* out = output.data();
    size_t outLeft = output.size();
    const size_t result = iconv(converter, &in, &inLeft, &out, &outLeft);
    iconv_close(converter);
    if (result == static_cast<size_t>(-1))
        return std::nullopt;
    output.resize(output.size() - outLeft);
    return output;
}

}  // namespace

std::shared_ptr<WCFormDataRequest> WCFormDataRequest::requestWithURL(std::optional<fnd::URL> url)
{
    return std::make_shared<WCFormDataRequest>(std::move(url));
}

WCFormDataRequest::WCFormDataRequest(std::optional<fnd::URL> url) : WCHTTPRequest(std::move(url)) {}

std::shared_ptr<WCHTTPRequest> WCFormDataRequest::emptyCopy() const { return requestWithURL(url()); }

// --- entries ---

void WCFormDataRequest::addPostValue(const fnd::Value& value, const std::string& key)
{
    std::lock_guard guard(formMutex_);
    postData_.push_back({value.description(), key});
}

void WCFormDataRequest::setPostValue(const fnd::Value& value, const std::string& key)
{
    {
        std::lock_guard guard(formMutex_);
        std::erase_if(postData_, [&](const ValueEntry& entry) { return entry.key == key; });
    }
    addPostValue(value, key);
}

void WCFormDataRequest::addFile(const std::string& path, const std::string& key)
{
    addFile(path, std::nullopt, std::nullopt, key);
}

void WCFormDataRequest::addFile(const std::string& path, std::optional<std::string> fileName,
                                std::optional<std::string> contentType, const std::string& key)
{
    bool isDirectory = false;
    if (!fnd::FileManager::fileExists(path, &isDirectory) || isDirectory) {
        failWithError(WCRequestError(WCInternalErrorWhileBuildingRequestType, "No file exists at " + path));
        return;
    }
    if (!contentType)
        contentType = mimeTypeForFileAtPath(path);
    std::lock_guard guard(formMutex_);
    fileData_.push_back({path, contentType.value_or(kFormDataDefaultContentType),
                         fileName.value_or(fnd::Paths::lastPathComponent(path)), key});
}

void WCFormDataRequest::addData(const fnd::Data& data, const std::string& key)
{
    addData(data, kFormDataDefaultFileName, std::nullopt, key);
}

void WCFormDataRequest::addData(const fnd::Data& data, std::optional<std::string> fileName,
                                std::optional<std::string> contentType, const std::string& key)
{
    std::lock_guard guard(formMutex_);
    fileData_.push_back(
        {data, contentType.value_or(kFormDataDefaultContentType), fileName.value_or(kFormDataDefaultFileName), key});
}

void WCFormDataRequest::removeFileEntries(const std::string& key)
{
    std::lock_guard guard(formMutex_);
    std::erase_if(fileData_, [&](const FileEntry& entry) { return entry.key == key; });
}

void WCFormDataRequest::setFile(const std::string& path, const std::string& key)
{
    setFile(path, std::nullopt, std::nullopt, key);
}

void WCFormDataRequest::setFile(const std::string& path, std::optional<std::string> fileName,
                                std::optional<std::string> contentType, const std::string& key)
{
    removeFileEntries(key);
    addFile(path, std::move(fileName), std::move(contentType), key);
}

void WCFormDataRequest::setData(const fnd::Data& data, const std::string& key)
{
    setData(data, kFormDataDefaultFileName, std::nullopt, key);
}

void WCFormDataRequest::setData(const fnd::Data& data, std::optional<std::string> fileName,
                                std::optional<std::string> contentType, const std::string& key)
{
    removeFileEntries(key);
    addData(data, std::move(fileName), std::move(contentType), key);
}

// --- the body ---

void WCFormDataRequest::buildPostBody()
{
    if (haveBuiltPostBody())
        return;
    const auto values = postData();
    const auto files = fileData();
    if (values.empty() && files.empty()) {
        WCHTTPRequest::buildPostBody();
        return;
    }
    if (!files.empty())
        setShouldStreamPostDataFromDisk(true);
    if (postFormat() == WCURLEncodedPostFormat)
        buildURLEncodedPostBody();
    else
        buildMultipartFormDataPostBody();
    // A part that could not be read has failed the request: the body stays unbuilt.
    if (error())
        return;
    WCHTTPRequest::buildPostBody();
}

void WCFormDataRequest::buildURLEncodedPostBody()
{
    if (!fileData().empty()) {
        setPostFormat(WCMultipartFormDataPostFormat);
        buildMultipartFormDataPostBody();
        return;
    }
    addRequestHeader("Content-Type", "application/x-www-form-urlencoded; charset=" + ianaCharsetName(stringEncoding()));
    const auto values = postData();
    for (size_t i = 0; i < values.size(); ++i)
        appendPostString(encodeURL(values[i].key) + "=" + encodeURL(values[i].value) +
                         (i + 1 < values.size() ? "&" : ""));
}

bool WCFormDataRequest::entriesInMemoryHold(const std::string& boundary) const
{
    for (const auto& entry : postData())
        if (holdsMultipartDelimiter(converted(entry.value).value_or(""), boundary))
            return true;
    for (const auto& entry : fileData())
        if (const auto* bytes = std::get_if<fnd::Data>(&entry.data))
            if (holdsMultipartDelimiter(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()),
                                        boundary))
                return true;
    return false;
}

std::string WCFormDataRequest::multipartBoundary() const
{
    std::string boundary(kWCFormDataBoundary);
    while (entriesInMemoryHold(boundary))
        boundary = randomFormDataBoundary();
    return boundary;
}

void WCFormDataRequest::buildMultipartFormDataPostBody()
{
    std::string boundary = multipartBoundary();
    const uint64_t start = postBodySize();
    while (!appendMultipartParts(boundary)) {
        if (error() || !truncatePostBody(start))
            return;
        do
            boundary = randomFormDataBoundary();
        while (entriesInMemoryHold(boundary));
    }
    addRequestHeader("Content-Type",
                     "multipart/form-data; charset=" + ianaCharsetName(stringEncoding()) + "; boundary=" + boundary);
}

bool WCFormDataRequest::appendMultipartParts(const std::string& boundary)
{
    const auto values = postData();
    const auto files = fileData();
    const std::string separator = "\r\n--" + boundary + "\r\n";
    appendPostString("--" + boundary + "\r\n");
    for (size_t i = 0; i < values.size(); ++i) {
        appendPostString("Content-Disposition: form-data; name=\"" + escapedMultipartHeaderText(values[i].key) +
                         "\"\r\n\r\n");
        appendPostString(values[i].value);
        if (i + 1 < values.size() || !files.empty())
            appendPostString(separator);
    }
    for (size_t i = 0; i < files.size(); ++i) {
        const auto& entry = files[i];
        appendPostString("Content-Disposition: form-data; name=\"" + escapedMultipartHeaderText(entry.key) +
                         "\"; filename=\"" + escapedMultipartHeaderText(entry.fileName) + "\"\r\n");
        appendPostString("Content-Type: " + escapedMultipartHeaderText(entry.contentType) + "\r\n\r\n");
        if (const auto* path = std::get_if<std::string>(&entry.data)) {
            MultipartDelimiterScanner scanner(boundary);
            if (!appendPostDataFromFile(*path, [&](std::string_view piece) { return !scanner.scan(piece); }))
                return false;
        } else {
            appendPostData(std::get<fnd::Data>(entry.data));
        }
        if (i + 1 < files.size())
            appendPostString(separator);
    }
    appendPostString("\r\n--" + boundary + "--\r\n");
    return true;
}

uint64_t WCFormDataRequest::postBodySize() const
{
    if (!shouldStreamPostDataFromDisk()) {
        auto body = postBody();
        return body ? body->size() : 0;
    }
    // Without a writer yet, the first append starts the body file afresh.
    auto path = postBodyFilePath();
    if (!postBodyWriteStream() || !path)
        return 0;
    auto attributes = fnd::FileManager::attributesOfItem(*path);
    return attributes ? attributes.value().size : 0;
}

bool WCFormDataRequest::truncatePostBody(uint64_t size)
{
    if (!shouldStreamPostDataFromDisk()) {
        if (auto body = postBody())
            body->resize(size);
        return true;
    }
    if (auto stream = postBodyWriteStream()) {
        stream->close();
        setPostBodyWriteStream(nullptr);
    }
    auto path = postBodyFilePath();
    if (!path || size == 0)
        return true;  // the next append starts the file afresh
    // Parts appended past a failed cut would follow the abandoned ones.
    if (::truncate(path->c_str(), static_cast<off_t>(size)) != 0) {
        failWithError(WCRequestError(WCFileManagementError,
                                     "Cannot cut the request body back at " + *path + ": " + std::strerror(errno)));
        return false;
    }
    std::shared_ptr<fnd::OutputStream> stream = fnd::OutputStream::toFile(*path, true);
    if (!stream->open()) {
        failWithError(WCRequestError(WCFileManagementError,
                                     "Cannot append to the request body at " + *path + ": " +
                                         stream->error().value_or(fnd::Error{}).localizedDescription()));
        return false;
    }
    setPostBodyWriteStream(std::move(stream));
    return true;
}

std::optional<std::string> WCFormDataRequest::converted(std::string_view text) const
{
    const uint32_t encoding = stringEncoding();
    if (encoding == WCUTF8StringEncoding)
        return std::string(text);
    return convertFromUTF8(text, ianaCharsetName(encoding));
}

void WCFormDataRequest::appendPostString(std::string_view text)
{
    const std::string bytes = converted(text).value_or("");
    appendPostData(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

std::string WCFormDataRequest::encodeURL(std::string_view text) const
{
    auto bytes = converted(text);
    if (!bytes)
        return "";
    // The URL's own unreserved "~" is one of the characters a form escapes too.
    std::string encoded;
    for (char c : fnd::percentEncode(*bytes)) {
        if (c == '~')
            encoded += "%7E";
        else
            encoded += c;
    }
    return encoded;
}

std::shared_ptr<WCFormDataRequest> WCFormDataRequest::copyWithZone() const
{
    auto copy = std::static_pointer_cast<WCFormDataRequest>(WCHTTPRequest::copyWithZone());
    copy->setPostData(postData());
    copy->setFileData(fileData());
    copy->setPostFormat(postFormat());
    copy->setStringEncoding(stringEncoding());
    copy->setRequestMethod(requestMethod());
    return copy;
}

// --- fields ---

std::vector<WCFormDataRequest::ValueEntry> WCFormDataRequest::postData() const
{
    std::lock_guard guard(formMutex_);
    return postData_;
}

void WCFormDataRequest::setPostData(std::vector<ValueEntry> entries)
{
    std::lock_guard guard(formMutex_);
    postData_ = std::move(entries);
}

std::vector<WCFormDataRequest::FileEntry> WCFormDataRequest::fileData() const
{
    std::lock_guard guard(formMutex_);
    return fileData_;
}

void WCFormDataRequest::setFileData(std::vector<FileEntry> entries)
{
    std::lock_guard guard(formMutex_);
    fileData_ = std::move(entries);
}

int32_t WCFormDataRequest::postFormat() const
{
    std::lock_guard guard(formMutex_);
    return postFormat_;
}

void WCFormDataRequest::setPostFormat(int32_t format)
{
    std::lock_guard guard(formMutex_);
    postFormat_ = format;
}

uint32_t WCFormDataRequest::stringEncoding() const
{
    std::lock_guard guard(formMutex_);
    return stringEncoding_;
}

void WCFormDataRequest::setStringEncoding(uint32_t encoding)
{
    std::lock_guard guard(formMutex_);
    stringEncoding_ = encoding;
}
