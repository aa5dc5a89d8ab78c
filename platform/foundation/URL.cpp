#include "foundation/URL.h"

#include "foundation/HexDigit.h"

#include <algorithm>
#include <cctype>

namespace fnd {

namespace {

bool isSchemeStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }

bool isSchemeChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '+' || c == '-' || c == '.';
}

// Bytes that may never appear unescaped in a reference.
bool isForbidden(char c)
{
    auto u = static_cast<unsigned char>(c);
    return u <= 0x20 || u == 0x7f;
}

// Splits "user:password@host:port" into the URL's authority fields.
bool parseAuthority(std::string_view authority, std::string& user, std::optional<std::string>& password,
                    std::string& host, std::optional<int>& port)
{
    if (auto at = authority.rfind('@'); at != std::string_view::npos) {
        std::string_view info = authority.substr(0, at);
        authority.remove_prefix(at + 1);
        if (auto colon = info.find(':'); colon != std::string_view::npos) {
            user = std::string(info.substr(0, colon));
            password = std::string(info.substr(colon + 1));
        } else {
            user = std::string(info);
        }
    }
    std::string_view portText;
    if (!authority.empty() && authority.front() == '[') {
        auto close = authority.find(']');
        if (close == std::string_view::npos)
            return false;
        host = std::string(authority.substr(1, close - 1));
        std::string_view rest = authority.substr(close + 1);
        if (!rest.empty()) {
            if (rest.front() != ':')
                return false;
            portText = rest.substr(1);
        }
        if (host.empty() || host.find_first_not_of("0123456789abcdefABCDEF:.") != std::string::npos) {
            // Zone ids and future address forms are not needed here.
            return false;
        }
    } else {
        auto colon = authority.rfind(':');
        if (colon != std::string_view::npos) {
            portText = authority.substr(colon + 1);
            authority = authority.substr(0, colon);
        }
        if (authority.find_first_of("[]") != std::string_view::npos)
            return false;
        host = std::string(authority);
    }
    // An empty port ("http://a:/") means the default, as RFC 3986 allows.
    if (!portText.empty()) {
        if (portText.size() > 5 ||
            !std::all_of(portText.begin(), portText.end(), [](char c) { return c >= '0' && c <= '9'; })) {
            return false;
        }
        int value = std::stoi(std::string(portText));
        if (value > 65535)
            return false;
        port = value;
    }
    return true;
}

std::string mergePaths(const URL& base, const std::string& referencePath)
{
    if (base.hasAuthority() && base.path().empty())
        return "/" + referencePath;
    auto slash = base.path().rfind('/');
    if (slash == std::string::npos)
        return referencePath;
    return base.path().substr(0, slash + 1) + referencePath;
}

}  // namespace

std::optional<URL> URL::parse(std::string_view text)
{
    if (std::any_of(text.begin(), text.end(), isForbidden))
        return std::nullopt;
    URL url;
    std::string_view rest = text;

    auto schemeEnd = rest.find_first_of(":/?#");
    if (schemeEnd != std::string_view::npos && rest[schemeEnd] == ':' && schemeEnd > 0 && isSchemeStart(rest[0]) &&
        std::all_of(rest.begin(), rest.begin() + schemeEnd, isSchemeChar)) {
        url.scheme_.reserve(schemeEnd);
        for (char c : rest.substr(0, schemeEnd))
            url.scheme_ += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        rest.remove_prefix(schemeEnd + 1);
    }
    if (auto hash = rest.find('#'); hash != std::string_view::npos) {
        url.fragment_ = std::string(rest.substr(hash + 1));
        rest = rest.substr(0, hash);
    }
    if (auto question = rest.find('?'); question != std::string_view::npos) {
        url.query_ = std::string(rest.substr(question + 1));
        rest = rest.substr(0, question);
    }
    if (rest.substr(0, 2) == "//") {
        rest.remove_prefix(2);
        auto pathStart = rest.find('/');
        std::string_view authority = rest.substr(0, pathStart);
        rest = pathStart == std::string_view::npos ? std::string_view{} : rest.substr(pathStart);
        url.hasAuthority_ = true;
        if (!parseAuthority(authority, url.user_, url.password_, url.host_, url.port_))
            return std::nullopt;
    }
    url.path_ = std::string(rest);
    return url;
}

std::optional<URL> URL::parse(std::string_view reference, const URL& base)
{
    auto parsed = parse(reference);
    if (!parsed)
        return std::nullopt;
    return parsed->resolvedAgainst(base);
}

URL URL::resolvedAgainst(const URL& base) const
{
    URL target;
    target.fragment_ = fragment_;
    if (!scheme_.empty()) {
        target = *this;
        target.path_ = removeDotSegments(path_);
        return target;
    }
    target.scheme_ = base.scheme_;
    if (hasAuthority_) {
        target.hasAuthority_ = true;
        target.user_ = user_;
        target.password_ = password_;
        target.host_ = host_;
        target.port_ = port_;
        target.path_ = removeDotSegments(path_);
        target.query_ = query_;
        return target;
    }
    target.hasAuthority_ = base.hasAuthority_;
    target.user_ = base.user_;
    target.password_ = base.password_;
    target.host_ = base.host_;
    target.port_ = base.port_;
    if (path_.empty()) {
        target.path_ = base.path_;
        target.query_ = query_ ? query_ : base.query_;
    } else {
        target.path_ = removeDotSegments(path_.front() == '/' ? path_ : mergePaths(base, path_));
        target.query_ = query_;
    }
    return target;
}

int URL::effectivePort() const
{
    if (port_)
        return *port_;
    if (scheme_ == "http")
        return 80;
    if (scheme_ == "https")
        return 443;
    return 0;
}

std::string URL::pathAndQuery() const
{
    std::string target = path_.empty() ? "/" : path_;
    if (query_)
        target += "?" + *query_;
    return target;
}

URL URL::fileURLWithPath(std::string_view absolutePath)
{
    URL url;
    url.scheme_ = "file";
    url.hasAuthority_ = true;
    url.path_ = percentEncode(absolutePath, "/");
    return url;
}

std::optional<std::string> URL::filePath() const
{
    if (scheme_ != "file" || (!host_.empty() && host_ != "localhost") || hasUserInfo() || port_)
        return std::nullopt;
    std::optional<std::string> decoded = percentDecode(removeDotSegments(path_));
    if (!decoded || decoded->empty() || decoded->front() != '/' || decoded->find('\0') != std::string::npos)
        return std::nullopt;
    // An escaped "%2E%2E" becomes ".." only now; it must climb no more than a written one.
    return removeDotSegments(*decoded);
}

std::string URL::hostForAuthority() const
{
    if (host_.find(':') != std::string::npos)
        return "[" + host_ + "]";
    return host_;
}

std::string URL::absoluteString() const
{
    std::string out;
    if (!scheme_.empty())
        out += scheme_ + ":";
    if (hasAuthority_) {
        out += "//";
        if (hasUserInfo()) {
            out += user_;
            if (password_)
                out += ":" + *password_;
            out += "@";
        }
        out += hostForAuthority();
        if (port_)
            out += ":" + std::to_string(*port_);
    }
    out += path_;
    if (query_)
        out += "?" + *query_;
    if (fragment_)
        out += "#" + *fragment_;
    return out;
}

std::optional<std::string> URL::queryValue(std::string_view name) const
{
    if (!query_)
        return std::nullopt;
    std::string_view rest = *query_;
    while (true) {
        const size_t amp = rest.find('&');
        const std::string_view pair = rest.substr(0, amp);
        const size_t equals = pair.find('=');
        const std::string_view rawName = pair.substr(0, equals);
        if (percentDecode(rawName) == name)
            return equals == std::string_view::npos ? std::string() : percentDecode(pair.substr(equals + 1));
        if (amp == std::string_view::npos)
            return std::nullopt;
        rest.remove_prefix(amp + 1);
    }
}

std::string percentEncode(std::string_view text, std::string_view alsoAllowed)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        auto u = static_cast<unsigned char>(c);
        if (std::isalnum(u) || c == '-' || c == '.' || c == '_' || c == '~' ||
            alsoAllowed.find(c) != std::string_view::npos) {
            out += c;
        } else {
            out += '%';
            out += kHex[u >> 4];
            out += kHex[u & 15];
        }
    }
    return out;
}

std::optional<std::string> percentDecode(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        int high = i + 1 < text.size() ? hexDigitValue(static_cast<unsigned char>(text[i + 1])) : -1;
        int low = i + 2 < text.size() ? hexDigitValue(static_cast<unsigned char>(text[i + 2])) : -1;
        if (high < 0 || low < 0)
            return std::nullopt;
        out += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return out;
}

std::string removeDotSegments(std::string_view path)
{
    std::string output;
    std::string_view input = path;
    while (!input.empty()) {
        if (input.substr(0, 3) == "../") {
            input.remove_prefix(3);
        } else if (input.substr(0, 2) == "./") {
            input.remove_prefix(2);
        } else if (input.substr(0, 3) == "/./") {
            input.remove_prefix(2);
        } else if (input == "/.") {
            input = "/";
        } else if (input.substr(0, 4) == "/../" || input == "/..") {
            input = input.size() == 3 ? std::string_view("/") : input.substr(3);
            auto slash = output.rfind('/');
            output.erase(slash == std::string::npos ? 0 : slash);
        } else if (input == "." || input == "..") {
            input = {};
        } else {
            auto next = input.find('/', input.front() == '/' ? 1 : 0);
            output += input.substr(0, next);
            input = next == std::string_view::npos ? std::string_view{} : input.substr(next);
        }
    }
    return output;
}

}  // namespace fnd
