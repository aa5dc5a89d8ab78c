// Feeds arbitrary bytes to the reader of a server's NTLM challenge message,
// and answers what it accepts, checking that neither reads outside the bytes.
#include "network/NTLMMessages.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    auto challenge = net::readNTLMChallengeMessage({data, size});
    if (challenge)
        net::ntlmAuthenticateMessage(*challenge, net::NTLMAuthenticateInput{"user", "pass", "DOMAIN", {}, 0});
    return 0;
}
