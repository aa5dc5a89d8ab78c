#pragma once

#include <cstddef>
#include <cstdint>

// The RFC 4648 alphabet.
extern const char kBase64EncodeTable[65];

// The size Base64EncodeData needs for `inputLength` bytes: four characters per
// started group of three bytes, with a CR LF pair after every full line of 72
// characters. Returns false when the size does not fit in size_t.
bool Base64EncodedSize(size_t inputLength, size_t* size);

// Encodes `input` into `output`. On entry *outputSize is the buffer's size;
// when it is smaller than the encoded size the call returns false and touches
// neither the buffer nor *outputSize. Otherwise *outputSize becomes the size
// written and the call returns true. No terminating zero byte is written.
bool Base64EncodeData(const void* input, size_t inputLength, char* output, size_t* outputSize);
