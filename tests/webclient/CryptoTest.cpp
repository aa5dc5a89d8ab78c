#include "webclient/Base64Transcoder.h"
#include "webclient/HMAC.h"
#include "webclient/OCHMAC_SHA1SignatureProvider.h"
#include "webclient/OCPlaintextSignatureProvider.h"
#include "webclient/SHA1.h"
#include "webclient/WCHTTPRequestCodecs.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

std::string hex(const uint8_t* bytes, size_t length)
{
    static const char kHex[] = "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < length; ++i) {
        out.push_back(kHex[bytes[i] >> 4]);
        out.push_back(kHex[bytes[i] & 15]);
    }
    return out;
}

std::vector<uint8_t> bytesOf(std::string_view s) { return std::vector<uint8_t>(s.begin(), s.end()); }

std::string sha1Hex(const std::vector<uint8_t>& message, size_t pieceSize)
{
    SHA1Context context;
    SHA1Init(&context);
    for (size_t at = 0; at < message.size(); at += pieceSize) {
        size_t n = std::min(pieceSize, message.size() - at);
        SHA1Update(&context, message.data() + at, static_cast<uint32_t>(n));
    }
    uint8_t digest[20];
    SHA1Final(digest, &context);
    return hex(digest, 20);
}

TEST(SHA1, FIPS180Vectors)
{
    struct Case {
        std::vector<uint8_t> message;
        const char* digest;
    };
    const std::vector<Case> cases = {
        {bytesOf(""), "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
        {bytesOf("abc"), "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {bytesOf("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
         "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
        {std::vector<uint8_t>(1000000, 'a'), "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
        // 55, 56 and 64 bytes: the padding fits, just misses, or takes a whole block.
        {std::vector<uint8_t>(55, 'a'), "c1c8bbdc22796e28c0e15163d20899b65621d65a"},
        {std::vector<uint8_t>(56, 'a'), "c2db330f6083854c99d4b5bfb6e8f29f201be699"},
        {std::vector<uint8_t>(64, 'a'), "0098ba824b5c16427bd7a1122a5a442a25ec644d"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message.size());
        // Whole, byte by byte, and in pieces that straddle block edges: the
        // digest must not depend on how the message is fed.
        EXPECT_EQ(sha1Hex(c.message, std::max<size_t>(c.message.size(), 1)), c.digest);
        if (c.message.size() < 5000) {
            EXPECT_EQ(sha1Hex(c.message, 1), c.digest);
        }
        EXPECT_EQ(sha1Hex(c.message, 63), c.digest);
        EXPECT_EQ(sha1Hex(c.message, 65), c.digest);
    }
}

TEST(SHA1, FinalWipesTheContext)
{
    SHA1Context context;
    SHA1Init(&context);
    SHA1Update(&context, reinterpret_cast<const uint8_t*>("abc"), 3);
    uint8_t digest[20];
    SHA1Final(digest, &context);
    SHA1Context zero;
    std::memset(&zero, 0, sizeof zero);
    EXPECT_EQ(std::memcmp(&context, &zero, sizeof zero), 0);
}

TEST(HMACSHA1, RFC2202VectorsAndBlockSizedKeys)
{
    struct Case {
        std::vector<uint8_t> key;
        std::vector<uint8_t> data;
        const char* digest;
    };
    const std::vector<Case> cases = {
        {std::vector<uint8_t>(20, 0x0b), bytesOf("Hi There"), "b617318655057264e28bc0b6fb378c8ef146be00"},
        {bytesOf("Jefe"), bytesOf("what do ya want for nothing?"), "effcdf6ae5eb2fa2d27416d5f184df9c259a7c79"},
        {std::vector<uint8_t>(20, 0xaa), std::vector<uint8_t>(50, 0xdd), "125d7342b9ac11cd91a39af48aa17b4f63f175d3"},
        {{0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0a, 0x0b, 0x0c, 0x0d,
          0x0e, 0x0f, 0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0x19},
         std::vector<uint8_t>(50, 0xcd),
         "4c9007f4026250c6bc8414f9bf50c86c2d7235da"},
        {std::vector<uint8_t>(20, 0x0c), bytesOf("Test With Truncation"), "4c1a03424b55e07fe7f27be1d58bb9324a9a5a04"},
        {std::vector<uint8_t>(80, 0xaa), bytesOf("Test Using Larger Than Block-Size Key - Hash Key First"),
         "aa4ae5e15272d00e95705637ce8a3b55ed402112"},
        {std::vector<uint8_t>(80, 0xaa),
         bytesOf("Test Using Larger Than Block-Size Key and Larger Than One Block-Size Data"),
         "e8e99d0f45237d786d6bbaa7965c7808bbff1a91"},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE("RFC 2202 case " + std::to_string(i + 1));
        uint8_t digest[20];
        hmac_sha1(cases[i].data.data(), cases[i].data.size(), cases[i].key.data(), cases[i].key.size(), digest);
        EXPECT_EQ(hex(digest, 20), cases[i].digest);
    }

    // A 64-byte key is used as it is; a 65-byte key is replaced by its digest.
    // Both agree with an independent RFC 2104 implementation.
    const auto message = bytesOf("Test Using Key Of Block Size");
    std::vector<uint8_t> key(65);
    for (size_t i = 0; i < key.size(); ++i)
        key[i] = static_cast<uint8_t>(i);
    const std::vector<uint8_t> keyCopy = key;
    uint8_t digest[20];
    hmac_sha1(message.data(), message.size(), key.data(), 64, digest);
    EXPECT_EQ(hex(digest, 20), "cd67460ef3fd294b79e576bd303bc215be643150");
    hmac_sha1(message.data(), message.size(), key.data(), 65, digest);
    EXPECT_EQ(hex(digest, 20), "cf91a28caf1a4499246f861689a0fe5541fd8609");
    EXPECT_EQ(key, keyCopy);  // the caller's key bytes are left alone

    hmac_sha1(nullptr, 0, nullptr, 0, digest);
    EXPECT_EQ(hex(digest, 20), "fbdb1d1b18aa6c08324b7d64b71fb76370690e1d");
}

// Base64EncodeData of a string, or "<false>" when it refuses.
std::string encodeLined(std::string_view input, size_t bufferSize)
{
    std::string buffer(bufferSize, '#');
    size_t size = bufferSize;
    if (!Base64EncodeData(input.data(), input.size(), buffer.data(), &size))
        return "<false>";
    return buffer.substr(0, size);
}

TEST(Base64, RFC4648Vectors)
{
    const std::pair<const char*, const char*> cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
    };
    for (const auto& [input, expected] : cases) {
        SCOPED_TRACE(input);
        EXPECT_EQ(encodeLined(input, 64), expected);
        EXPECT_EQ(WCHTTPRequestCodecs::base64forData(fnd::Data(input, input + std::strlen(input))), expected);
    }
    // Every byte value survives: the whole alphabet appears.
    fnd::Data all(256);
    for (size_t i = 0; i < all.size(); ++i)
        all[i] = static_cast<uint8_t>(i);
    EXPECT_EQ(WCHTTPRequestCodecs::base64forData(all).substr(0, 24), "AAECAwQFBgcICQoLDA0ODxAR");
    EXPECT_EQ(WCHTTPRequestCodecs::base64forData(all).substr(320), "8PHy8/T19vf4+fr7/P3+/w==");
}

TEST(Base64, LineBreaksAfterEveryFullLine)
{
    struct Case {
        size_t inputLength;
        size_t size;
        std::string tail;  // the encoded output's last characters
    };
    const Case cases[] = {
        {0, 0, ""},
        {54, 74, "\r\n"},
        {55, 78, "YQ=="},
        {108, 148, "\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.inputLength);
        const std::string input(c.inputLength, 'a');
        size_t needed = 0;
        ASSERT_TRUE(Base64EncodedSize(c.inputLength, &needed));
        EXPECT_EQ(needed, c.size);

        std::string out = encodeLined(input, c.size);
        ASSERT_EQ(out.size(), c.size);
        EXPECT_EQ(out.substr(out.size() - c.tail.size()), c.tail);
        // Line breaks only after each run of 72 characters.
        for (size_t i = 0; i < out.size(); ++i) {
            bool isBreak = i % 74 == 72 || i % 74 == 73;
            EXPECT_EQ(out[i] == '\r' || out[i] == '\n', isBreak) << "at " << i;
        }

        // The base64forData variant never breaks lines.
        std::string plain = WCHTTPRequestCodecs::base64forData(fnd::Data(input.begin(), input.end()));
        EXPECT_EQ(plain.find_first_of("\r\n"), std::string::npos);
        EXPECT_EQ(plain.size(), (c.inputLength + 2) / 3 * 4);
    }
    EXPECT_EQ(encodeLined(std::string(54, 'a'), 74).substr(0, 4), "YWFh");
}

TEST(Base64, ABufferOneByteShortIsRefusedUntouched)
{
    for (size_t length : {1u, 54u, 55u, 108u}) {
        SCOPED_TRACE(length);
        const std::string input(length, 'z');
        size_t needed = 0;
        Base64EncodedSize(length, &needed);
        std::string buffer(needed - 1, '#');
        size_t size = needed - 1;
        EXPECT_FALSE(Base64EncodeData(input.data(), input.size(), buffer.data(), &size));
        EXPECT_EQ(size, needed - 1);
        EXPECT_EQ(buffer, std::string(needed - 1, '#'));
    }
    // A buffer larger than needed reports the size written.
    size_t size = 100;
    char buffer[100];
    EXPECT_TRUE(Base64EncodeData("abc", 3, buffer, &size));
    EXPECT_EQ(size, 4u);
}

TEST(SignatureProviders, HMACSHA1AndPlaintext)
{
    OCHMAC_SHA1SignatureProvider hmac;
    EXPECT_EQ(hmac.name(), "HMAC-SHA1");
    // The worked example of the OAuth 1.0 protocol.
    EXPECT_EQ(hmac.signClearText("GET&http%3A%2F%2Fphotos.example.net%2Fphotos&file%3Dvacation.jpg%26"
                                 "oauth_consumer_key%3Ddpf43f3p2l4k3l03%26oauth_nonce%3Dkllo9940pd9333jh%26"
                                 "oauth_signature_method%3DHMAC-SHA1%26oauth_timestamp%3D1191242096%26"
                                 "oauth_token%3Dnnch734d00sl2jdk%26oauth_version%3D1.0%26size%3Doriginal",
                                 "kd94hf93k423kf44&pfkkdhi9sl3r4s00"),
              "tR3+Ty81lMeYAr/Fid0kMTYa/WM=");
    EXPECT_EQ(hmac.signClearText("", ""), "+9sdGxiqbAgyS31ktx+3Y3BpDh0=");
    for (std::string text : {std::string(), std::string(1000, 'x'), std::string("\xC3\xA9t\xC3\xA9")}) {
        std::string signature = hmac.signClearText(text, "secret");
        EXPECT_EQ(signature.size(), 28u);
        EXPECT_EQ(signature.back(), '=');
    }

    OCPlaintextSignatureProvider plaintext;
    EXPECT_EQ(plaintext.name(), "PLAINTEXT");
    EXPECT_EQ(plaintext.signClearText("", "a&b"), "a&b");
    EXPECT_EQ(plaintext.signClearText("ignored", ""), "");
}

}  // namespace
