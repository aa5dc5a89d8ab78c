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

#include "network/NTLMMessages.h"

namespace {

std::vector<uint8_t> avPair(uint16_t id, std::string_view text)
{
    auto value = net::ntlmUnicode(text);
    std::vector<uint8_t> pair = {static_cast<uint8_t>(id), 0, static_cast<uint8_t>(value.size()), 0};
    pair.insert(pair.end(), value.begin(), value.end());
    return pair;
}

TEST(NTLMMessagesTest, TheV2ResponseMatchesThePublishedExample)
{
    net::NTLMChallengeMessage challenge;
    challenge.serverChallenge = {0x01, 0x23, 0x45, 0x67, 0x89, 0xab, 0xcd, 0xef};
    challenge.targetInfo = avPair(2, "Domain");
    auto server = avPair(1, "Server");
    challenge.targetInfo.insert(challenge.targetInfo.end(), server.begin(), server.end());
    challenge.targetInfo.insert(challenge.targetInfo.end(), {0, 0, 0, 0});
    net::NTLMAuthenticateInput input{"User", "Password", "Domain", {}, 0};
    input.clientChallenge.fill(0xaa);
    auto response = net::ntlmV2Response(challenge, input);
    ASSERT_TRUE(response);
    EXPECT_EQ(net::hexString(std::span(*response).first(16)), "68cd0ab851e51c96aabc927bebef6a1c");
}

TEST(NTLMMessagesTest, ChallengeMessagesAreReadWithinTheirBounds)
{
    std::vector<uint8_t> message = {'N', 'T', 'L', 'M', 'S', 'S', 'P', 0, 2, 0, 0, 0};
    message.insert(message.end(), {0, 0, 0, 0, 48, 0, 0, 0});  // empty target name
    message.insert(message.end(), {0x05, 0x02, 0x89, 0xa2});   // flags
    message.insert(message.end(), {1, 2, 3, 4, 5, 6, 7, 8});   // server challenge
    message.insert(message.end(), 8, 0);                       // reserved
    message.insert(message.end(), {4, 0, 4, 0, 48, 0, 0, 0});  // target info: 4 bytes at 48
    message.insert(message.end(), {0, 0, 0, 0});
    auto read = net::readNTLMChallengeMessage(message);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->serverChallenge[7], 8);
    EXPECT_EQ(read->targetInfo.size(), 4u);

    auto pastTheEnd = message;
    pastTheEnd[44] = 49;  // the target info would end one byte past the message
    EXPECT_FALSE(net::readNTLMChallengeMessage(pastTheEnd));
    auto negotiate = net::ntlmNegotiateMessage();
    EXPECT_FALSE(net::readNTLMChallengeMessage(negotiate)) << "a type 1 message is not a challenge";
    EXPECT_FALSE(net::readNTLMChallengeMessage(std::span(message).first(20)));
}

}  // namespace
