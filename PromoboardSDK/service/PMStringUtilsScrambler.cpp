#include "PromoboardSDK/service/PMStringUtils.h"

#include "PromoboardSDK/service/PMDataUtils.h"

#include "foundation/Log.h"
#include "foundation/Settings.h"
#include "foundation/StringFormat.h"
#include "foundation/URL.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <mutex>
#include <optional>

namespace {

constexpr uint8_t kScramblerBlank = ' ';

// The two substitution tables; every entry a blank until an alphabet fills it.
struct ScramblerTables {
    std::array<uint8_t, 128> forward;
    std::array<uint8_t, 128> backward;
};

struct ScramblerState {
    std::mutex lock;
    std::optional<ScramblerTables> tables;
};

ScramblerState& scramblerState()
{
    static ScramblerState state;
    return state;
}

// The alphabet of a setting, or nothing (with the reason) when it is not 92
// distinct printable ASCII characters.
std::optional<std::string> scramblerAlphabet(std::string_view setting, std::string& reason)
{
    const std::string stored = fnd::Settings::shared().string(setting);
    if (stored.empty()) {
        reason = std::string(setting) + " is not set";
        return std::nullopt;
    }
    std::optional<std::string> alphabet = fnd::percentDecode(stored);
    if (!alphabet) {
        reason = std::string(setting) + " is not percent-encoded text";
        return std::nullopt;
    }
    std::bitset<128> seen;
    for (char c : *alphabet) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte > 0x7E || seen[byte]) {
            reason = std::string(setting) + " holds a character that is not printable ASCII, or one twice";
            return std::nullopt;
        }
        seen[byte] = true;
    }
    if (alphabet->size() != PMStringUtils::kScramblerAlphabetLength) {
        reason = fnd::format("%@ has %zu characters, not %zu", std::string(setting), alphabet->size(),
                             PMStringUtils::kScramblerAlphabetLength);
        return std::nullopt;
    }
    return alphabet;
}

ScramblerTables buildScramblerTables()
{
    ScramblerTables tables;
    tables.forward.fill(kScramblerBlank);
    tables.backward.fill(kScramblerBlank);
    std::string reason;
    const std::optional<std::string> first = scramblerAlphabet(PMStringUtils::kScramblerAlphabet1Setting, reason);
    std::optional<std::string> second;
    if (first)
        second = scramblerAlphabet(PMStringUtils::kScramblerAlphabet2Setting, reason);
    if (second && !std::is_permutation(first->begin(), first->end(), second->begin(), second->end())) {
        reason = "the two alphabets do not hold the same characters";
        second.reset();
    }
    if (first && second) {
        for (size_t i = 0; i < first->size(); ++i) {
            tables.forward[static_cast<uint8_t>((*first)[i])] = static_cast<uint8_t>((*second)[i]);
            tables.backward[static_cast<uint8_t>((*second)[i])] = static_cast<uint8_t>((*first)[i]);
        }
    } else {
        // Once per building of the tables, so once per process.
        fnd::log("promotion client: no scrambler alphabets (" + reason + "); scrambled fields read as blanks");
    }
    return tables;
}

// The tables, built on first use.
ScramblerTables scramblerTables()
{
    ScramblerState& state = scramblerState();
    std::lock_guard guard(state.lock);
    if (!state.tables)
        state.tables = buildScramblerTables();
    return *state.tables;
}

}  // namespace

void PMStringUtils::scrblInit() { scramblerTables(); }

void PMStringUtils::resetScramblerForTesting()
{
    std::lock_guard guard(scramblerState().lock);
    scramblerState().tables.reset();
}

std::string PMStringUtils::scrbl(std::string_view text, bool forward, bool base64, int version)
{
    const ScramblerTables tables = scramblerTables();
    std::string input;
    if (forward) {
        input = text;
    } else {
        const std::string_view rest = text.empty() ? text : text.substr(1);
        if (base64) {
            // Text that is not Base64 unscrambles to nothing.
            const std::optional<fnd::Data> bytes = PMDataUtils::dataWithBase64EncodedString(rest);
            if (bytes)
                input.assign(bytes->begin(), bytes->end());
        } else {
            input = rest;
        }
    }
    const std::array<uint8_t, 128>& table = forward ? tables.forward : tables.backward;
    std::string mapped;
    mapped.reserve(input.size());
    for (char c : input) {
        const auto byte = static_cast<unsigned char>(c);
        mapped += static_cast<char>(byte > 127 ? kScramblerBlank : table[byte]);
    }
    if (!forward)
        return mapped;
    if (base64)
        mapped = PMDataUtils::base64Encoding(fnd::Data(mapped.begin(), mapped.end()));
    return fnd::format("%d", version) + mapped;
}
