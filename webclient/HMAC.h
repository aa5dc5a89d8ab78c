#pragma once

#include <cstddef>
#include <cstdint>

// HMAC-SHA1 (RFC 2104, block 64, digest 20) of `text` under `key`.
void hmac_sha1(const uint8_t* text, size_t text_len, const uint8_t* key, size_t key_len, uint8_t digest[20]);
