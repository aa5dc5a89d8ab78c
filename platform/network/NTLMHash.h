#pragma once

#include "network/HexString.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace net {

// The hashes NTLM is built on. MD4 is no longer in OpenSSL's default
// provider; it comes from the legacy provider, loaded into a library context
// of our own so that the process's default context stays as it was.
using NTLMDigest = std::array<uint8_t, 16>;

// Nothing when the legacy provider cannot be loaded.
std::optional<NTLMDigest> md4(std::span<const uint8_t> bytes);
NTLMDigest hmacMD5(std::span<const uint8_t> key, std::span<const uint8_t> bytes);

// UTF-16LE of UTF-8 text (NTLM's "unicode" strings).
std::vector<uint8_t> ntlmUnicode(std::string_view utf8);

// NTOWFv1: MD4 of the password in UTF-16LE.
std::optional<NTLMDigest> ntowfv1(std::string_view password);
// NTOWFv2: HMAC-MD5 keyed by NTOWFv1 over the upper-cased user and the domain.
std::optional<NTLMDigest> ntowfv2(std::string_view user, std::string_view domain, std::string_view password);

}  // namespace net
