#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace net {

// The three messages of the NTLM handshake: we send the negotiate message,
// the server answers with its challenge, we prove the password with an
// NTLMv2 authenticate message.
struct NTLMChallengeMessage {
    uint32_t flags = 0;
    std::array<uint8_t, 8> serverChallenge{};
    std::vector<uint8_t> targetInfo;  // the AV pairs, as sent
};

std::vector<uint8_t> ntlmNegotiateMessage();

// Nothing for bytes that are not a well-formed challenge message (any
// length or offset pointing outside the message counts as malformed).
std::optional<NTLMChallengeMessage> readNTLMChallengeMessage(std::span<const uint8_t> bytes);

struct NTLMAuthenticateInput {
    std::string username;
    std::string password;
    std::string domain;
    std::array<uint8_t, 8> clientChallenge{};
    uint64_t time = 0;  // FILETIME: 100 ns since 1601-01-01, little-endian in the message
};

// The NTLMv2 response: NTProofStr followed by the client's blob.
std::optional<std::vector<uint8_t>> ntlmV2Response(const NTLMChallengeMessage& challenge,
                                                   const NTLMAuthenticateInput& input);
std::optional<std::vector<uint8_t>> ntlmAuthenticateMessage(const NTLMChallengeMessage& challenge,
                                                            const NTLMAuthenticateInput& input);

}  // namespace net
