#include "uikit/TextInput.h"

#include "foundation/Utf16.h"

#include <algorithm>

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

}  // namespace ui::text_input
