#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The Flickr client's small helpers.

// MD5 of the text's UTF-8 bytes as 32 lower-case hexadecimal digits.
std::string FRMD5HexStringFromNSString(std::string_view text);
// The text percent-escaped (UTF-8, "%XX" upper case): every character not
// legal in a URL, plus "&".
std::string FREscapedURLStringFromNSString(std::string_view text);
// The same with `extraEscapedCharacters` escaped as well.
std::string FREscapedURLStringFromNSStringWithExtraEscapedChars(std::string_view text,
                                                                std::string_view extraEscapedCharacters);
// A new UUID's 36 upper-case characters.
std::string FRGenerateUUIDString();
// HMAC-SHA1 of the text under the key, in Base64.
std::string FRHMACSha1Base64(std::string_view key, std::string_view text);
std::array<uint8_t, 20> FRSha1(const std::vector<uint8_t>& data);
// "a=1&b=2" as name → value (a later name replaces an earlier one; values
// stay escaped); nothing for an empty text or a part that is not one
// name and one value.
std::optional<std::map<std::string, std::string>> FRExtractURLQueryParameter(std::string_view query);
