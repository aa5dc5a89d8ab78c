#include "webclient/HMAC.h"

#include "webclient/SHA1.h"

#include <cstring>

void hmac_sha1(const uint8_t* text, size_t text_len, const uint8_t* key, size_t key_len, uint8_t digest[20])
{
    // A key longer than a block is replaced by its digest, kept locally so
    // the caller's bytes stay as they are; a key of exactly 64 bytes is used whole.
    uint8_t keyDigest[kSHA1DigestLength];
    if (key_len > kSHA1BlockLength) {
        SHA1Context context;
        SHA1Init(&context);
        SHA1UpdateLarge(&context, key, key_len);
        SHA1Final(keyDigest, &context);
        key = keyDigest;
        key_len = kSHA1DigestLength;
    }

    uint8_t innerPad[kSHA1BlockLength] = {};
    uint8_t outerPad[kSHA1BlockLength] = {};
    if (key_len > 0)
        std::memcpy(innerPad, key, key_len);
    std::memcpy(outerPad, innerPad, sizeof innerPad);
    for (size_t i = 0; i < kSHA1BlockLength; ++i) {
        innerPad[i] ^= 0x36;
        outerPad[i] ^= 0x5C;
    }

    uint8_t innerDigest[kSHA1DigestLength];
    SHA1Context context;
    SHA1Init(&context);
    SHA1Update(&context, innerPad, kSHA1BlockLength);
    SHA1UpdateLarge(&context, text, text_len);
    SHA1Final(innerDigest, &context);

    SHA1Init(&context);
    SHA1Update(&context, outerPad, kSHA1BlockLength);
    SHA1Update(&context, innerDigest, kSHA1DigestLength);
    SHA1Final(digest, &context);

    // Key material and the inner digest should not outlive the call.
    volatile uint8_t* wipe[] = {innerPad, outerPad, keyDigest, innerDigest};
    size_t sizes[] = {sizeof innerPad, sizeof outerPad, sizeof keyDigest, sizeof innerDigest};
    for (size_t b = 0; b < 4; ++b)
        for (size_t i = 0; i < sizes[b]; ++i)
            wipe[b][i] = 0;
}
