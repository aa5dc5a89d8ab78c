#include "uikit/TextInput.h"

#include "foundation/Utf16.h"

#include <algorithm>
#include <vector>

namespace ui::text_input {

std::string filterForKeyboard(std::string_view typed, KeyboardType type)
{
    auto allowed = [type](char32_t c) {
        const bool digit = c >= '0' && c <= '9';
        switch (type) {
        case KeyboardType::NumberPad: return digit;
        case KeyboardType::DecimalPad: return digit || c == '.' || c == ',';
        case KeyboardType::PhonePad: return digit || c == '+' || c == '*' || c == '#';
        default: return c >= 0x20 || c == '\n' || c == '\t';
        }
    };
    std::string out;
    for (size_t i = 0; i < typed.size();) {
        const fnd::Utf8Step step = fnd::decodeUtf8At(typed, i);
        if (step.length == 0)
            break;
        if (allowed(step.codePoint))
            fnd::appendUtf8(out, step.codePoint);
        i += step.length;
    }
    return out;
}

std::string replaced(std::string_view text, TextRange range, std::string_view replacement)
{
    const size_t units = fnd::utf16Length(text);
    const size_t start = std::min(range.location, units);
    const size_t end = std::min(units, start + std::min(range.length, units - start));
    const size_t a = fnd::utf8OffsetForUtf16Offset(text, start);
    const size_t b = fnd::utf8OffsetForUtf16Offset(text, end);
    std::string out(text.substr(0, a));
    out += replacement;
    out += text.substr(b);
    return out;
}

TextRange characterBefore(std::string_view text, size_t position)
{
    const size_t units = fnd::utf16Length(text);
    position = std::min(position, units);
    if (position == 0)
        return TextRange{0, 0};
    // The character that ends at the position (a surrogate pair is two units).
    const size_t byte = fnd::utf8OffsetForUtf16Offset(text, position - 1);
    const size_t length = fnd::utf16Length(text.substr(byte, fnd::utf8OffsetForUtf16Offset(text, position) - byte));
    const size_t start = fnd::utf16Length(text.substr(0, byte));
    return TextRange{start, std::max<size_t>(length, position - start)};
}

TextRange characterAfter(std::string_view text, size_t position)
{
    const size_t units = fnd::utf16Length(text);
    if (position >= units)
        return TextRange{units, 0};
    const size_t byte = fnd::utf8OffsetForUtf16Offset(text, position);
    const fnd::Utf8Step step = fnd::decodeUtf8At(text, byte);
    return TextRange{position, fnd::utf16Length(text.substr(byte, step.length))};
}

TextRange wordAt(std::string_view text, size_t position)
{
    // Each character's class and UTF-16 start: letters and digits (and any
    // character beyond ASCII) make words; spaces and punctuation make runs.
    auto classOf = [](char32_t c) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r')
            return 0;
        const bool word =
            c >= 0x80 || c == '_' || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        return word ? 1 : 2;
    };
    struct Character {
        size_t start;
        int kind;
    };
    std::vector<Character> characters;
    size_t units = 0;
    for (size_t i = 0; i < text.size();) {
        const fnd::Utf8Step step = fnd::decodeUtf8At(text, i);
        if (step.length == 0)
            break;
        characters.push_back({units, classOf(step.codePoint)});
        units += step.codePoint >= 0x10000 ? 2 : 1;
        i += step.length;
    }
    if (characters.empty())
        return TextRange{0, 0};
    size_t k = 0;
    while (k + 1 < characters.size() && characters[k + 1].start <= position)
        ++k;
    // Right after a word, the click means that word.
    if (k > 0 && characters[k].start == position && characters[k].kind != 1 && characters[k - 1].kind == 1)
        --k;
    size_t first = k, last = k;
    while (first > 0 && characters[first - 1].kind == characters[k].kind)
        --first;
    while (last + 1 < characters.size() && characters[last + 1].kind == characters[k].kind)
        ++last;
    const size_t end = last + 1 < characters.size() ? characters[last + 1].start : units;
    return TextRange{characters[first].start, end - characters[first].start};
}

}  // namespace ui::text_input
