#include "webclient/WCHTTPRequestCodecs.h"

#include "foundation/Bundle.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/utsname.h>
#include <unistd.h>

namespace {

// Both gzip and zlib headers are recognised with 15 + 32 window bits.
constexpr int kInflateWindowBits = 15 + 32;
// 15 + 16: a gzip wrapper around the deflate stream.
constexpr int kDeflateWindowBits = 15 + 16;
constexpr int kDeflateMemoryLevel = 8;

constexpr uInt kMaxZlibChunk = UINT_MAX;

uInt clampToUInt(size_t n) { return n > kMaxZlibChunk ? kMaxZlibChunk : static_cast<uInt>(n); }

// read() until `length` bytes or the end of the file; -1 on error.
ssize_t readFully(int fd, uint8_t* buffer, size_t length)
{
    size_t done = 0;
    while (done < length) {
        ssize_t n = ::read(fd, buffer + done, length - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        if (n == 0)
            break;
        done += static_cast<size_t>(n);
    }
    return static_cast<ssize_t>(done);
}

bool writeFully(int fd, const uint8_t* buffer, size_t length)
{
    while (length > 0) {
        ssize_t n = ::write(fd, buffer, length);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (n == 0)
            return false;
        buffer += n;
        length -= static_cast<size_t>(n);
    }
    return true;
}

class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    bool ok() const { return fd_ >= 0; }

private:
    int fd_;
};

int openDestination(const std::string& path)
{
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
}

}  // namespace

std::optional<fnd::Data> WCHTTPRequestCodecs::uncompressZippedData(const fnd::Data& data, size_t maximumSize)
{
    if (data.empty())
        return data;

    z_stream stream{};
    stream.next_in = const_cast<Bytef*>(data.data());
    size_t inputLeft = data.size();
    stream.avail_in = clampToUInt(inputLeft);
    inputLeft -= stream.avail_in;
    if (inflateInit2(&stream, kInflateWindowBits) != Z_OK)
        return std::nullopt;

    // Sized from the input (1.5 times, growing by half the input) to keep
    // reallocations few; growth never stalls at zero for tiny inputs, and the
    // buffer never holds more than one byte beyond the cap, which is how
    // passing the cap is noticed.
    const size_t half = data.size() / 2;
    const size_t step = std::max<size_t>(half, 4096);
    const size_t ceiling = maximumSize == SIZE_MAX ? SIZE_MAX : maximumSize + 1;
    fnd::Data out(std::min(data.size() + half, ceiling));
    size_t produced = 0;
    bool ended = false;
    for (;;) {
        if (produced == out.size()) {
            if (out.size() >= ceiling)
                break;  // more output than allowed
            out.resize(out.size() + std::min(step, ceiling - out.size()));
        }
        if (stream.avail_in == 0 && inputLeft > 0) {
            stream.avail_in = clampToUInt(inputLeft);
            inputLeft -= stream.avail_in;
        }
        stream.next_out = out.data() + produced;
        uInt room = clampToUInt(out.size() - produced);
        stream.avail_out = room;
        int status = inflate(&stream, Z_SYNC_FLUSH);
        produced += room - stream.avail_out;
        if (status == Z_STREAM_END) {
            ended = true;
            break;
        }
        // Z_BUF_ERROR (no progress possible: the input is cut short), a data
        // or memory error, or a dictionary request all end the decoding.
        if (status != Z_OK)
            break;
    }
    bool endedCleanly = inflateEnd(&stream) == Z_OK;
    if (!ended || !endedCleanly || produced > maximumSize)
        return std::nullopt;
    out.resize(produced);
    out.shrink_to_fit();
    return out;
}

int WCHTTPRequestCodecs::uncompressZippedDataFromFile(const std::string& sourcePath, const std::string& destinationPath)
{
    Fd destination(openDestination(destinationPath));
    if (!destination.ok())
        return 1;
    Fd source(::open(sourcePath.c_str(), O_RDONLY | O_CLOEXEC));
    if (!source.ok())
        return -1;
    return uncompressZippedDataFromSource(source.get(), destination.get());
}

int WCHTTPRequestCodecs::uncompressZippedDataFromSource(int sourceFd, int destinationFd)
{
    z_stream stream{};
    int status = inflateInit2(&stream, kInflateWindowBits);
    if (status != Z_OK)
        return status;

    uint8_t in[kFileChunkSize];
    uint8_t out[kFileChunkSize];
    bool ended = false;
    while (!ended) {
        ssize_t n = readFully(sourceFd, in, sizeof in);
        if (n < 0) {
            inflateEnd(&stream);
            return -1;
        }
        if (n == 0)
            break;
        stream.next_in = in;
        stream.avail_in = static_cast<uInt>(n);
        do {
            stream.next_out = out;
            stream.avail_out = sizeof out;
            status = inflate(&stream, Z_NO_FLUSH);
            if (status == Z_NEED_DICT)
                status = Z_DATA_ERROR;
            if (status == Z_DATA_ERROR || status == Z_MEM_ERROR || status == Z_STREAM_ERROR) {
                inflateEnd(&stream);
                return status;
            }
            size_t have = sizeof out - stream.avail_out;
            if (!writeFully(destinationFd, out, have)) {
                inflateEnd(&stream);
                return -1;
            }
            if (status == Z_STREAM_END) {
                ended = true;
                break;
            }
        } while (stream.avail_out == 0);
    }
    inflateEnd(&stream);
    return ended ? 0 : Z_DATA_ERROR;
}

std::optional<fnd::Data> WCHTTPRequestCodecs::compressData(const fnd::Data& data)
{
    if (data.empty())
        return data;
    z_stream stream{};
    if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, kDeflateWindowBits, kDeflateMemoryLevel,
                     Z_DEFAULT_STRATEGY) != Z_OK)
        return std::nullopt;

    stream.next_in = const_cast<Bytef*>(data.data());
    size_t inputLeft = data.size();
    // deflateBound is usually enough for one pass; the loop still grows the
    // buffer by 16 KiB steps should it not be.
    fnd::Data out(data.size() <= kMaxZlibChunk ? deflateBound(&stream, static_cast<uLong>(data.size()))
                                               : kFileChunkSize);
    size_t produced = 0;
    int status = Z_OK;
    while (status != Z_STREAM_END) {
        if (stream.avail_in == 0 && inputLeft > 0) {
            stream.avail_in = clampToUInt(inputLeft);
            inputLeft -= stream.avail_in;
        }
        if (produced == out.size())
            out.resize(out.size() + kFileChunkSize);
        stream.next_out = out.data() + produced;
        uInt room = clampToUInt(out.size() - produced);
        stream.avail_out = room;
        status = deflate(&stream, inputLeft == 0 ? Z_FINISH : Z_NO_FLUSH);
        produced += room - stream.avail_out;
        if (status == Z_STREAM_ERROR) {
            deflateEnd(&stream);
            return std::nullopt;
        }
    }
    deflateEnd(&stream);
    out.resize(produced);
    out.shrink_to_fit();
    return out;
}

int WCHTTPRequestCodecs::compressDataFromFile(const std::string& sourcePath, const std::string& destinationPath)
{
    Fd destination(openDestination(destinationPath));
    if (!destination.ok())
        return 1;
    Fd source(::open(sourcePath.c_str(), O_RDONLY | O_CLOEXEC));
    if (!source.ok())
        return -1;
    return compressDataFromSource(source.get(), destination.get());
}

int WCHTTPRequestCodecs::compressDataFromSource(int sourceFd, int destinationFd)
{
    z_stream stream{};
    int status = deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, kDeflateWindowBits, kDeflateMemoryLevel,
                              Z_DEFAULT_STRATEGY);
    if (status != Z_OK)
        return status;

    uint8_t in[kFileChunkSize];
    uint8_t out[kFileChunkSize];
    int flush = Z_NO_FLUSH;
    do {
        ssize_t n = readFully(sourceFd, in, sizeof in);
        if (n < 0) {
            deflateEnd(&stream);
            return -1;
        }
        // A short read is the end of the source: this is the last chunk.
        flush = static_cast<size_t>(n) < sizeof in ? Z_FINISH : Z_NO_FLUSH;
        stream.next_in = in;
        stream.avail_in = static_cast<uInt>(n);
        do {
            stream.next_out = out;
            stream.avail_out = sizeof out;
            deflate(&stream, flush);
            size_t have = sizeof out - stream.avail_out;
            if (!writeFully(destinationFd, out, have)) {
                deflateEnd(&stream);
                return -1;
            }
        } while (stream.avail_out == 0);
    } while (flush != Z_FINISH);
    deflateEnd(&stream);
    return 0;
}

std::string WCHTTPRequestCodecs::base64forData(const fnd::Data& data)
{
    return base64forData(data.data(), data.size());
}

std::string WCHTTPRequestCodecs::base64forData(const uint8_t* bytes, size_t length)
{
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((length + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 3 <= length; i += 3) {
        uint32_t v = (uint32_t{bytes[i]} << 16) | (uint32_t{bytes[i + 1]} << 8) | bytes[i + 2];
        out.push_back(kAlphabet[v >> 18]);
        out.push_back(kAlphabet[(v >> 12) & 63]);
        out.push_back(kAlphabet[(v >> 6) & 63]);
        out.push_back(kAlphabet[v & 63]);
    }
    if (length - i == 1) {
        uint32_t v = uint32_t{bytes[i]} << 16;
        out.push_back(kAlphabet[v >> 18]);
        out.push_back(kAlphabet[(v >> 12) & 63]);
        out.append("==");
    } else if (length - i == 2) {
        uint32_t v = (uint32_t{bytes[i]} << 16) | (uint32_t{bytes[i + 1]} << 8);
        out.push_back(kAlphabet[v >> 18]);
        out.push_back(kAlphabet[(v >> 12) & 63]);
        out.push_back(kAlphabet[(v >> 6) & 63]);
        out.push_back('=');
    }
    return out;
}

// ---- HTTP dates

namespace {

struct Cursor {
    std::string_view text;
    size_t at = 0;

    bool literal(std::string_view s)
    {
        if (text.substr(at, s.size()) != s)
            return false;
        at += s.size();
        return true;
    }
    // Between `minDigits` and `maxDigits` decimal digits.
    bool number(int minDigits, int maxDigits, int* value)
    {
        int count = 0;
        int v = 0;
        while (count < maxDigits && at < text.size() && text[at] >= '0' && text[at] <= '9') {
            v = v * 10 + (text[at] - '0');
            ++at;
            ++count;
        }
        *value = v;
        return count >= minDigits;
    }
    // One of `names` (compared without regard to case); its index.
    bool name(const std::array<std::string_view, 12>& names, size_t count, int* index)
    {
        if (text.size() - at < 3)
            return false;
        for (size_t i = 0; i < count; ++i) {
            bool same = true;
            for (size_t k = 0; k < 3; ++k)
                if (std::tolower(static_cast<unsigned char>(text[at + k])) !=
                    std::tolower(static_cast<unsigned char>(names[i][k])))
                    same = false;
            if (same) {
                at += 3;
                *index = static_cast<int>(i);
                return true;
            }
        }
        return false;
    }
};

constexpr std::array<std::string_view, 12> kWeekdays = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr std::array<std::string_view, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                      "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

bool isLeapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int daysInMonth(int year, int month)
{
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && isLeapYear(year) ? 29 : kDays[month - 1];
}

// Days since 1970-01-01 of a proleptic Gregorian date.
int64_t daysFromCivil(int64_t y, unsigned m, unsigned d)
{
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

// A zone as the date formatter's "z" reads it: an abbreviation, GMT with an
// offset, or a numeric offset. Seconds east of UTC.
bool parseZone(std::string_view zone, int* offset)
{
    struct Named {
        std::string_view name;
        int hours;
    };
    static constexpr Named kNamed[] = {{"GMT", 0},  {"UTC", 0},  {"UT", 0},   {"Z", 0},    {"EST", -5}, {"EDT", -4},
                                       {"CST", -6}, {"CDT", -5}, {"MST", -7}, {"MDT", -6}, {"PST", -8}, {"PDT", -7}};
    for (const Named& n : kNamed)
        if (zone == n.name) {
            *offset = n.hours * 3600;
            return true;
        }
    std::string_view rest = zone;
    if (rest.substr(0, 3) == "GMT" || rest.substr(0, 3) == "UTC")
        rest.remove_prefix(3);
    if (rest.empty() || (rest[0] != '+' && rest[0] != '-'))
        return false;
    int sign = rest[0] == '-' ? -1 : 1;
    Cursor c{rest, 1};
    int hours = 0, minutes = 0;
    if (!c.number(1, 2, &hours))
        return false;
    if (c.at < rest.size()) {
        c.literal(":");
        if (!c.number(2, 2, &minutes) || c.at != rest.size())
            return false;
    }
    if (hours > 18 || minutes > 59)
        return false;
    *offset = sign * (hours * 3600 + minutes * 60);
    return true;
}

}  // namespace

std::optional<fnd::Date> WCHTTPRequestCodecs::dateFromRFC1123String(std::string_view text)
{
    // The pattern is chosen from the text: a weekday when it holds a comma,
    // seconds when it holds exactly two colons.
    const bool hasWeekday = text.find(',') != std::string_view::npos;
    const bool hasSeconds = std::count(text.begin(), text.end(), ':') == 2;

    Cursor c{text};
    int ignored = 0;
    if (hasWeekday && !(c.name(kWeekdays, 7, &ignored) && c.literal(", ")))
        return std::nullopt;
    int day = 0, month = 0, year = 0, hour = 0, minute = 0, second = 0;
    if (!c.number(1, 2, &day) || !c.literal(" ") || !c.name(kMonths, 12, &month) || !c.literal(" ") ||
        !c.number(4, 4, &year) || !c.literal(" ") || !c.number(1, 2, &hour) || !c.literal(":") ||
        !c.number(2, 2, &minute))
        return std::nullopt;
    if (hasSeconds && !(c.literal(":") && c.number(2, 2, &second)))
        return std::nullopt;
    if (!c.literal(" "))
        return std::nullopt;
    int offset = 0;
    if (!parseZone(text.substr(c.at), &offset))
        return std::nullopt;
    ++month;
    if (day < 1 || day > daysInMonth(year, month) || hour > 23 || minute > 59 || second > 59)
        return std::nullopt;
    int64_t seconds = daysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) * 86400 +
        hour * 3600 + minute * 60 + second - offset;
    return fnd::Date::fromTimeIntervalSince1970(static_cast<double>(seconds));
}

// ---- User-Agent

WCHTTPRequestCodecs::PlatformFacts WCHTTPRequestCodecs::PlatformFacts::current()
{
    PlatformFacts facts;
    struct utsname info {};
    if (::uname(&info) == 0) {
        facts.model = info.machine;
        facts.systemName = info.sysname;
        facts.systemVersion = info.release;
    }
    std::string locale;
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value && *value) {
            locale = value;
            break;
        }
    }
    locale = locale.substr(0, locale.find_first_of(".@"));
    if (locale.empty() || locale == "C" || locale == "POSIX")
        locale = "en_US";
    facts.localeIdentifier = locale;
    return facts;
}

std::optional<std::string> WCHTTPRequestCodecs::defaultUserAgentString()
{
    return defaultUserAgentString(fnd::Bundle::main().infoDictionary());
}

std::optional<std::string> WCHTTPRequestCodecs::defaultUserAgentString(const fnd::Value& bundleInfo)
{
    return defaultUserAgentString(bundleInfo, PlatformFacts::current());
}

std::optional<std::string> WCHTTPRequestCodecs::defaultUserAgentString(const fnd::Value& bundleInfo,
                                                                       const PlatformFacts& facts)
{
    auto stringFor = [&](std::string_view key) -> const std::string* {
        const fnd::Value* v = bundleInfo.find(key);
        return v && v->isString() ? &v->string() : nullptr;
    };
    const std::string* name = stringFor("CFBundleDisplayName");
    if (!name)
        name = stringFor("CFBundleName");
    if (!name)
        return std::nullopt;

    const std::string* shortVersion = stringFor("CFBundleShortVersionString");
    const std::string* build = stringFor("CFBundleVersion");
    std::string version;
    if (shortVersion && build)
        version = *shortVersion == *build ? *shortVersion : *shortVersion + " rv:" + *build;
    else if (shortVersion)
        version = *shortVersion;
    else if (build)
        version = *build;

    std::string agent = *name;
    if (!version.empty())
        agent += " " + version;
    agent +=
        " (" + facts.model + "; " + facts.systemName + " " + facts.systemVersion + "; " + facts.localeIdentifier + ")";
    // The text becomes a header value: a control character in any of its
    // sources must not split the header.
    for (char& ch : agent)
        if (static_cast<unsigned char>(ch) < 0x20 || ch == 0x7F)
            ch = ' ';
    return agent;
}

// ---- MIME types

std::optional<std::string> WCHTTPRequestCodecs::mimeTypeForFileAtPath(const std::string& path)
{
    std::error_code error;
    if (path.empty() || !std::filesystem::exists(path, error))
        return std::nullopt;
    struct Entry {
        std::string_view extension;
        std::string_view type;
    };
    static constexpr Entry kTypes[] = {
        {"jpg", "image/jpeg"},
        {"jpeg", "image/jpeg"},
        {"jpe", "image/jpeg"},
        {"png", "image/png"},
        {"gif", "image/gif"},
        {"tif", "image/tiff"},
        {"tiff", "image/tiff"},
        {"bmp", "image/bmp"},
        {"heic", "image/heic"},
        {"webp", "image/webp"},
        {"ico", "image/vnd.microsoft.icon"},
        {"svg", "image/svg+xml"},
        {"txt", "text/plain"},
        {"text", "text/plain"},
        {"html", "text/html"},
        {"htm", "text/html"},
        {"css", "text/css"},
        {"csv", "text/csv"},
        {"xml", "application/xml"},
        {"json", "application/json"},
        {"js", "text/javascript"},
        {"pdf", "application/pdf"},
        {"zip", "application/zip"},
        {"gz", "application/gzip"},
        {"tar", "application/x-tar"},
        {"plist", "application/x-plist"},
        {"mp3", "audio/mpeg"},
        {"m4a", "audio/mp4"},
        {"wav", "audio/wav"},
        {"aac", "audio/aac"},
        {"mp4", "video/mp4"},
        {"m4v", "video/x-m4v"},
        {"mov", "video/quicktime"},
        {"avi", "video/x-msvideo"},
        {"rtf", "text/rtf"},
    };
    std::string name = std::filesystem::path(path).filename().string();
    size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot + 1 < name.size()) {
        std::string extension = name.substr(dot + 1);
        for (char& ch : extension)
            ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        for (const Entry& e : kTypes)
            if (e.extension == extension)
                return std::string(e.type);
    }
    return std::string("application/octet-stream");
}
