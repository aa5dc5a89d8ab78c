#pragma once

#include <optional>
#include <string>
#include <string_view>

// Percent-encodings used by the OAuth code. Escapes are "%" and two
// upper-case hexadecimal digits per UTF-8 byte; a space is %20, never "+".

// The OAuth 1.0 parameter encoding: everything but the RFC 3986 unreserved
// characters (letters, digits, "-", ".", "_", "~") is escaped.
std::string encodedURLParameterString(std::string_view text);

// Escapes what is not legal in a URL plus "?", "=", "&" and "+"; the other
// reserved characters (":/@!$'()*,;#[]") are kept.
std::string encodedURLString(std::string_view text);

// Replaces every percent escape by the byte it encodes; "+" stays "+".
// nil (nullopt) when an escape is malformed ("%" not followed by two
// hexadecimal digits) or the result is not valid UTF-8.
std::optional<std::string> decodedURLString(std::string_view text);

// A value of an application/x-www-form-urlencoded body: "+" is a space,
// then escapes are replaced as by decodedURLString, with the same failures.
std::optional<std::string> decodedFormValue(std::string_view text);

// Drops one leading and one trailing double quote, where present.
std::string removeQuotes(std::string_view text);

// The URL's absolute string up to (not including) its first "?".
std::string URLStringWithoutQuery(std::string_view absoluteURLString);
