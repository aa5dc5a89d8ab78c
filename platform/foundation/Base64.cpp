#include "foundation/Base64.h"

#include <array>

namespace fnd {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::array<int8_t, 256> makeDecodeTable()
{
    std::array<int8_t, 256> table{};
    for (auto& entry : table)
        entry = -1;
    for (int i = 0; i < 64; ++i)
        table[static_cast<uint8_t>(kAlphabet[i])] = static_cast<int8_t>(i);
    return table;
}

constexpr std::array<int8_t, 256> kDecodeTable = makeDecodeTable();

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

}  // namespace

std::string Base64::encode(std::span<const uint8_t> bytes, size_t lineLength)
{
    lineLength -= lineLength % 4;
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4 + (lineLength ? bytes.size() / lineLength + 1 : 0));
    size_t column = 0;
    auto put = [&](char c) {
        if (lineLength && column == lineLength) {
            out += '\n';
            column = 0;
        }
        out += c;
        ++column;
    };
    size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        uint32_t group = (uint32_t{bytes[i]} << 16) | (uint32_t{bytes[i + 1]} << 8) | bytes[i + 2];
        put(kAlphabet[(group >> 18) & 63]);
        put(kAlphabet[(group >> 12) & 63]);
        put(kAlphabet[(group >> 6) & 63]);
        put(kAlphabet[group & 63]);
    }
    size_t rest = bytes.size() - i;
    if (rest > 0) {
        uint32_t group = uint32_t{bytes[i]} << 16;
        if (rest == 2)
            group |= uint32_t{bytes[i + 1]} << 8;
        put(kAlphabet[(group >> 18) & 63]);
        put(kAlphabet[(group >> 12) & 63]);
        put(rest == 2 ? kAlphabet[(group >> 6) & 63] : '=');
        put('=');
    }
    return out;
}

std::optional<Data> Base64::decode(std::string_view text)
{
    Data out;
    out.reserve(text.size() / 4 * 3);
    uint32_t group = 0;
    int count = 0;    // symbols in the current group
    int padding = 0;  // '=' seen; only whitespace and more '=' may follow
    for (char c : text) {
        if (isSpace(c))
            continue;
        if (c == '=') {
            if (count + padding < 2)
                return std::nullopt;
            ++padding;
            if (count + padding > 4)
                return std::nullopt;
            continue;
        }
        int8_t symbol = kDecodeTable[static_cast<uint8_t>(c)];
        if (symbol < 0 || padding > 0)
            return std::nullopt;
        group = (group << 6) | static_cast<uint32_t>(symbol);
        if (++count == 4) {
            out.push_back(static_cast<uint8_t>(group >> 16));
            out.push_back(static_cast<uint8_t>(group >> 8));
            out.push_back(static_cast<uint8_t>(group));
            group = 0;
            count = 0;
        }
    }
    if (padding > 0 && count + padding != 4)
        return std::nullopt;
    // An unpadded tail is accepted when it carries whole bytes (2 or 3 symbols).
    if (count == 1)
        return std::nullopt;
    if (count == 2) {
        out.push_back(static_cast<uint8_t>(group >> 4));
    } else if (count == 3) {
        out.push_back(static_cast<uint8_t>(group >> 10));
        out.push_back(static_cast<uint8_t>(group >> 2));
    }
    return out;
}

}  // namespace fnd
