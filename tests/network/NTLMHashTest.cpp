#include "network/NTLMHash.h"

#include <gtest/gtest.h>

namespace {

std::span<const uint8_t> bytesOf(std::string_view text)
{
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

TEST(NTLMHashTest, HashesMatchThePublishedVectors)
{
    auto empty = net::md4(bytesOf(""));
    auto abc = net::md4(bytesOf("abc"));
    ASSERT_TRUE(empty && abc) << "MD4 comes from the legacy provider";
    EXPECT_EQ(net::hexString(*empty), "31d6cfe0d16ae931b73c59d7e0c089c0");
    EXPECT_EQ(net::hexString(*abc), "a448017aaf21d8525fc10ae87aa6729d");
    EXPECT_EQ(net::hexString(*net::ntowfv1("Password")), "a4f49c406510bdcab6824ee7c30fd852");
    EXPECT_EQ(net::hexString(*net::ntowfv2("User", "Domain", "Password")), "0c868a403bfd7a93a3001ef22ef02e3f");
}

TEST(NTLMHashTest, UnicodeIsUTF16LittleEndian)
{
    EXPECT_EQ(net::ntlmUnicode("A\xc3\xa9"), (std::vector<uint8_t>{'A', 0, 0xe9, 0}));
    EXPECT_EQ(net::ntlmUnicode("\xf0\x9f\x98\x80"), (std::vector<uint8_t>{0x3d, 0xd8, 0x00, 0xde}));
    EXPECT_EQ(net::ntlmUnicode("\xff"), (std::vector<uint8_t>{0xfd, 0xff})) << "a stray byte is U+FFFD";
}

}  // namespace
