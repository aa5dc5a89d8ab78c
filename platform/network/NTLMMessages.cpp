#include "network/NTLMMessages.h"

#include "network/NTLMHash.h"

#include <cstring>

namespace net {

namespace {

constexpr uint8_t kSignature[8] = {'N', 'T', 'L', 'M', 'S', 'S', 'P', 0};
constexpr uint32_t kNegotiateUnicode = 0x00000001;
constexpr uint32_t kNegotiateOEM = 0x00000002;
constexpr uint32_t kRequestTarget = 0x00000004;
constexpr uint32_t kNegotiateNTLM = 0x00000200;
constexpr uint32_t kAlwaysSign = 0x00008000;
constexpr uint32_t kExtendedSessionSecurity = 0x00080000;
constexpr uint32_t kOurFlags =
    kNegotiateUnicode | kNegotiateOEM | kRequestTarget | kNegotiateNTLM | kAlwaysSign | kExtendedSessionSecurity;

void putLE(std::vector<uint8_t>& out, uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

uint64_t getLE(std::span<const uint8_t> bytes, size_t offset, int count)
{
    uint64_t value = 0;
    for (int i = count - 1; i >= 0; --i)
        value = (value << 8) | bytes[offset + i];
    return value;
}

// A (length, allocated, offset) field naming a payload inside the message.
std::optional<std::span<const uint8_t>> payloadOf(std::span<const uint8_t> message, size_t fieldOffset)
{
    if (fieldOffset + 8 > message.size())
        return std::nullopt;
    const uint64_t length = getLE(message, fieldOffset, 2);
    const uint64_t offset = getLE(message, fieldOffset + 4, 4);
    if (length == 0)
        return std::span<const uint8_t>();
    if (offset > message.size() || length > message.size() - offset)
        return std::nullopt;
    return message.subspan(offset, length);
}

}  // namespace

std::vector<uint8_t> ntlmNegotiateMessage()
{
    std::vector<uint8_t> out(std::begin(kSignature), std::end(kSignature));
    putLE(out, 1, 4);
    putLE(out, kOurFlags, 4);
    putLE(out, 0, 8);  // no domain supplied
    putLE(out, 0, 8);  // no workstation supplied
    return out;
}

std::optional<NTLMChallengeMessage> readNTLMChallengeMessage(std::span<const uint8_t> bytes)
{
    if (bytes.size() < 32 || std::memcmp(bytes.data(), kSignature, sizeof kSignature) != 0 || getLE(bytes, 8, 4) != 2)
        return std::nullopt;
    NTLMChallengeMessage message;
    message.flags = static_cast<uint32_t>(getLE(bytes, 20, 4));
    std::memcpy(message.serverChallenge.data(), bytes.data() + 24, 8);
    if (!payloadOf(bytes, 12))
        return std::nullopt;  // the target name, which we do not need, must still be in bounds
    if (bytes.size() >= 48) {
        auto info = payloadOf(bytes, 40);
        if (!info)
            return std::nullopt;
        message.targetInfo.assign(info->begin(), info->end());
    }
    return message;
}

std::optional<std::vector<uint8_t>> ntlmV2Response(const NTLMChallengeMessage& challenge,
                                                   const NTLMAuthenticateInput& input)
{
    auto key = ntowfv2(input.username, input.domain, input.password);
    if (!key)
        return std::nullopt;
    std::vector<uint8_t> blob = {1, 1, 0, 0, 0, 0, 0, 0};
    putLE(blob, input.time, 8);
    blob.insert(blob.end(), input.clientChallenge.begin(), input.clientChallenge.end());
    putLE(blob, 0, 4);
    blob.insert(blob.end(), challenge.targetInfo.begin(), challenge.targetInfo.end());
    putLE(blob, 0, 4);
    std::vector<uint8_t> signed_(challenge.serverChallenge.begin(), challenge.serverChallenge.end());
    signed_.insert(signed_.end(), blob.begin(), blob.end());
    auto proof = hmacMD5(*key, signed_);
    std::vector<uint8_t> response(proof.begin(), proof.end());
    response.insert(response.end(), blob.begin(), blob.end());
    return response;
}

std::optional<std::vector<uint8_t>> ntlmAuthenticateMessage(const NTLMChallengeMessage& challenge,
                                                            const NTLMAuthenticateInput& input)
{
    auto nt = ntlmV2Response(challenge, input);
    auto key = ntowfv2(input.username, input.domain, input.password);
    if (!nt || !key)
        return std::nullopt;
    // LMv2: the same proof over the two challenges alone.
    std::vector<uint8_t> lmInput(challenge.serverChallenge.begin(), challenge.serverChallenge.end());
    lmInput.insert(lmInput.end(), input.clientChallenge.begin(), input.clientChallenge.end());
    auto lmProof = hmacMD5(*key, lmInput);
    std::vector<uint8_t> lm(lmProof.begin(), lmProof.end());
    lm.insert(lm.end(), input.clientChallenge.begin(), input.clientChallenge.end());

    const std::vector<std::vector<uint8_t>> payloads = {lm, *nt, ntlmUnicode(input.domain), ntlmUnicode(input.username),
                                                        {}, {}};
    std::vector<uint8_t> out(std::begin(kSignature), std::end(kSignature));
    putLE(out, 3, 4);
    size_t offset = 64;
    for (const auto& payload : payloads) {
        putLE(out, payload.size(), 2);
        putLE(out, payload.size(), 2);
        putLE(out, offset, 4);
        offset += payload.size();
    }
    putLE(out, kOurFlags & (challenge.flags | kNegotiateUnicode), 4);
    for (const auto& payload : payloads)
        out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

}  // namespace net
