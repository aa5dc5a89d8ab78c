#pragma once

#include <cstddef>
#include <cstdint>

// SHA-1 (FIPS 180-1) as a small C-level kit: the hash state lives in a
// caller-owned context, so every function is re-entrant.

struct SHA1Context {
    uint32_t state[5];
    uint32_t count[2];   // message length in bits, low word first
    uint8_t buffer[64];  // the part of the current block not yet hashed
};

inline constexpr size_t kSHA1DigestLength = 20;
inline constexpr size_t kSHA1BlockLength = 64;

void SHA1Init(SHA1Context* context);
void SHA1Update(SHA1Context* context, const uint8_t* data, uint32_t length);
// Pads, writes the 20-byte digest and wipes the context; reuse needs SHA1Init.
void SHA1Final(uint8_t digest[20], SHA1Context* context);
void SHA1Transform(uint32_t state[5], const uint8_t block[64]);

// Convenience for byte counts beyond 32 bits: feeds the input in pieces.
void SHA1UpdateLarge(SHA1Context* context, const uint8_t* data, size_t length);
