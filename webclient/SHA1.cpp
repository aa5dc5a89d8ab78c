#include "webclient/SHA1.h"

#include <cstring>

namespace {

inline uint32_t rotl(uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

inline uint32_t loadBE(const uint8_t* p)
{
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

}  // namespace

void SHA1Transform(uint32_t state[5], const uint8_t block[64])
{
    // The message schedule is kept as a rolling window of 16 words; the four
    // rounds groups are separate loops so the round function is not chosen per round.
    uint32_t w[16];
    for (int i = 0; i < 16; ++i)
        w[i] = loadBE(block + 4 * i);

    uint32_t a = state[0], b = state[1], c = state[2], d = state[3], e = state[4];
    auto schedule = [&w](int i) {
        if (i < 16)
            return w[i];
        uint32_t v = rotl(w[(i + 13) & 15] ^ w[(i + 8) & 15] ^ w[(i + 2) & 15] ^ w[i & 15], 1);
        w[i & 15] = v;
        return v;
    };
    auto step = [&](uint32_t f, uint32_t k, uint32_t word) {
        uint32_t t = rotl(a, 5) + f + e + k + word;
        e = d;
        d = c;
        c = rotl(b, 30);
        b = a;
        a = t;
    };
    for (int i = 0; i < 20; ++i)
        step((b & c) | (~b & d), 0x5A827999u, schedule(i));
    for (int i = 20; i < 40; ++i)
        step(b ^ c ^ d, 0x6ED9EBA1u, schedule(i));
    for (int i = 40; i < 60; ++i)
        step((b & c) | (b & d) | (c & d), 0x8F1BBCDCu, schedule(i));
    for (int i = 60; i < 80; ++i)
        step(b ^ c ^ d, 0xCA62C1D6u, schedule(i));

    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
    state[4] += e;
}

void SHA1Init(SHA1Context* context)
{
    context->state[0] = 0x67452301u;
    context->state[1] = 0xEFCDAB89u;
    context->state[2] = 0x98BADCFEu;
    context->state[3] = 0x10325476u;
    context->state[4] = 0xC3D2E1F0u;
    context->count[0] = context->count[1] = 0;
    std::memset(context->buffer, 0, sizeof context->buffer);
}

void SHA1Update(SHA1Context* context, const uint8_t* data, uint32_t length)
{
    if (length == 0)
        return;
    uint32_t used = (context->count[0] >> 3) & 63;
    // Bit count as one 64-bit number in two words: the low word takes
    // length * 8 with carry, the high word the bits shifted out of it.
    uint32_t low = context->count[0] + (length << 3);
    if (low < context->count[0])
        ++context->count[1];
    context->count[0] = low;
    context->count[1] += length >> 29;

    uint32_t i = 0;
    if (used + length >= 64) {
        i = 64 - used;
        std::memcpy(context->buffer + used, data, i);
        SHA1Transform(context->state, context->buffer);
        for (; i + 63 < length; i += 64)
            SHA1Transform(context->state, data + i);
        used = 0;
    }
    std::memcpy(context->buffer + used, data + i, length - i);
}

void SHA1UpdateLarge(SHA1Context* context, const uint8_t* data, size_t length)
{
    constexpr size_t kPiece = size_t{1} << 30;
    while (length > 0) {
        size_t n = length < kPiece ? length : kPiece;
        SHA1Update(context, data, static_cast<uint32_t>(n));
        data += n;
        length -= n;
    }
}

void SHA1Final(uint8_t digest[20], SHA1Context* context)
{
    uint8_t lengthBytes[8];
    for (int i = 0; i < 4; ++i) {
        lengthBytes[i] = static_cast<uint8_t>(context->count[1] >> (24 - 8 * i));
        lengthBytes[4 + i] = static_cast<uint8_t>(context->count[0] >> (24 - 8 * i));
    }
    static const uint8_t kPad[64] = {0x80};
    uint32_t used = (context->count[0] >> 3) & 63;
    uint32_t padLength = used < 56 ? 56 - used : 120 - used;
    SHA1Update(context, kPad, padLength);
    SHA1Update(context, lengthBytes, 8);
    for (int i = 0; i < 20; ++i)
        digest[i] = static_cast<uint8_t>(context->state[i >> 2] >> (24 - 8 * (i & 3)));
    volatile uint8_t* wipe = reinterpret_cast<volatile uint8_t*>(context);
    for (size_t i = 0; i < sizeof *context; ++i)
        wipe[i] = 0;
}
