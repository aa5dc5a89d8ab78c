#pragma once

#include <cstddef>
#include <cstdint>

// The CRC-32 of zlib and PKZIP (reflected polynomial 0xEDB88320, initial
// value all ones, final inversion) over `length` bytes. A preset code is this
// checksum of the preset file's bytes, so it must match zlib bit for bit.
uint32_t Crc32(const uint8_t* buffer, size_t length);
