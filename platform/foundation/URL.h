#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace fnd {

// A URL reference split into its components (RFC 3986). Components are kept
// as written (still percent-encoded), except the scheme, which is
// case-insensitive and therefore stored lower-cased, and the host of an IPv6
// literal, which is stored without its brackets. A reference may be relative;
// resolve it against a base to get an absolute URL.
class URL {
public:
    // Parses a reference; nothing when it is not one (a bad port, an
    // unclosed IPv6 bracket, a control character or space).
    static std::optional<URL> parse(std::string_view text);
    // Parses `reference` and resolves it against `base`; nothing when the
    // reference does not parse.
    static std::optional<URL> parse(std::string_view reference, const URL& base);

    // "file://" and the absolute path, each byte outside the unreserved
    // characters and the path's own '/' percent-encoded ("a b#.jpg" becomes
    // "a%20b%23.jpg"). A relative path is taken as it is written.
    static URL fileURLWithPath(std::string_view absolutePath);
    // The decoded path of a "file:" URL on this machine (no host, or
    // "localhost"), with "." and ".." segments removed; nothing for any other
    // URL, a malformed escape, or an escaped NUL byte. The path is not
    // resolved against the file system: a link may still lead elsewhere.
    std::optional<std::string> filePath() const;

    // This reference resolved against `base` (RFC 3986 section 5.2).
    URL resolvedAgainst(const URL& base) const;

    const std::string& scheme() const { return scheme_; }
    bool hasAuthority() const { return hasAuthority_; }
    const std::string& user() const { return user_; }
    const std::optional<std::string>& password() const { return password_; }
    const std::string& host() const { return host_; }
    std::optional<int> port() const { return port_; }
    // The port, or the scheme's usual one (80 for http, 443 for https), or 0.
    int effectivePort() const;
    const std::string& path() const { return path_; }
    const std::optional<std::string>& query() const { return query_; }
    const std::optional<std::string>& fragment() const { return fragment_; }
    // The decoded value of the query's first "name=value" pair with this
    // (decoded) name; a pair without "=" has the empty value. Nothing when
    // there is no query, no such pair, or its value holds a malformed escape.
    // "+" stays a plus: this is a URL's query, not a form body.
    std::optional<std::string> queryValue(std::string_view name) const;

    bool isAbsolute() const { return !scheme_.empty(); }
    bool hasUserInfo() const { return !user_.empty() || password_.has_value(); }

    // The path and query as an HTTP request target ("/" for an empty path).
    std::string pathAndQuery() const;
    // The host as it goes into a URL or a Host field (brackets around IPv6).
    std::string hostForAuthority() const;

    // The reference written back out.
    std::string absoluteString() const;

    bool operator==(const URL&) const = default;

private:
    std::string scheme_;
    bool hasAuthority_ = false;
    std::string user_;
    std::optional<std::string> password_;
    std::string host_;
    std::optional<int> port_;
    std::string path_;
    std::optional<std::string> query_;
    std::optional<std::string> fragment_;
};

// Percent-encodes every byte of `text` that is not an unreserved character
// (letters, digits, "-._~") and not in `alsoAllowed`.
std::string percentEncode(std::string_view text, std::string_view alsoAllowed = {});
// Decodes %XX escapes; nothing when an escape is malformed.
std::optional<std::string> percentDecode(std::string_view text);

// RFC 3986 section 5.2.4: removes "." and ".." segments from a path.
std::string removeDotSegments(std::string_view path);

}  // namespace fnd
