#include "foundation/StringUtils.h"

#include "foundation/Utf16.h"

#include <algorithm>
#include <array>
#include <unordered_map>

namespace fnd {

namespace {

// Ranges where an upper-case letter at an even code point is followed by its
// lower-case partner.
bool evenPairRange(char32_t c)
{
    return (c >= 0x100 && c <= 0x12F) || (c >= 0x132 && c <= 0x137) || (c >= 0x14A && c <= 0x177) ||
        (c >= 0x370 && c <= 0x373) || (c >= 0x3D8 && c <= 0x3EF) || (c >= 0x460 && c <= 0x481) ||
        (c >= 0x48A && c <= 0x4BF) || (c >= 0x4D0 && c <= 0x52F) || (c >= 0x1E00 && c <= 0x1E95) ||
        (c >= 0x1EA0 && c <= 0x1EFF);
}

// Ranges where the pairs start at an odd code point.
bool oddPairRange(char32_t c)
{
    return (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E) || (c >= 0x4C1 && c <= 0x4CE);
}

// Lower-case letters that fold onto another lower-case letter (a variant form
// folding to the plain one); lower-casing leaves them alone.
bool isLowerVariant(char32_t c)
{
    switch (c) {
    case 0xB5:
    case 0x17F:
    case 0x345:
    case 0x3C2:
    case 0x3D0:
    case 0x3D1:
    case 0x3D5:
    case 0x3D6:
    case 0x3F0:
    case 0x3F1:
    case 0x3F5:
    case 0x1E9B: return true;
    default: return false;
    }
}

// Lower-case letter -> its upper-case letter, the inverse of toLowerCase over
// the folded blocks; the first (lowest) upper-case form wins, so "k" maps back
// to "K", not to the Kelvin sign.
const std::unordered_map<char32_t, char32_t>& upperTable()
{
    static const auto table = [] {
        std::unordered_map<char32_t, char32_t> t;
        auto add = [&](char32_t from, char32_t to) {
            for (char32_t c = from; c <= to; ++c) {
                if (c == 0x130 || c == 0x1E9E)  // their lower case has a different upper case
                    continue;
                char32_t lower = toLowerCase(c);
                if (lower != c)
                    t.emplace(lower, c);
            }
        };
        add(0x41, 0x5A);
        add(0xC0, 0x52F);
        add(0x1E00, 0x1EFF);
        add(0x2126, 0x212B);
        add(0xFF21, 0xFF3A);
        return t;
    }();
    return table;
}

std::vector<char32_t> foldedCodePoints(std::string_view text)
{
    std::vector<char32_t> out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        Utf8Step step = decodeUtf8At(text, i);
        out.push_back(foldCase(step.codePoint));
        i += step.length;
    }
    return out;
}

int compareSequences(const std::vector<char32_t>& a, const std::vector<char32_t>& b)
{
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        if (a[i] != b[i])
            return a[i] < b[i] ? -1 : 1;
    }
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

// Base letters (already case-folded) for the accented Latin letters of
// Latin-1 and Latin Extended-A; 0 where the character has no single base.
char32_t latinBase(char32_t c)
{
    // U+00E0 to U+00FF, lower case after folding.
    static constexpr char latin1[] = "aaaaaaeceeeeiiii"
                                     "dnooooo\0ouuuuy\0y";
    // U+0100 to U+017F.
    static constexpr char extendedA[] = "aaaaaaccccccccdd"
                                        "ddeeeeeeeeeegggg"
                                        "gggghhhhiiiiiiii"
                                        "iiiijjkkklllllll"
                                        "lllnnnnnnnnnoooo"
                                        "oooorrrrrrssssss"
                                        "ssttttttuuuuuuuu"
                                        "uuuuwwyyyzzzzzzs";
    static_assert(sizeof(latin1) == 0x20 + 1 && sizeof(extendedA) == 0x80 + 1);
    if (c >= 0xE0 && c <= 0xFF) {
        char base = latin1[c - 0xE0];
        return c == 0xE6 ? 0 : static_cast<char32_t>(static_cast<unsigned char>(base));
    }
    if (c >= 0x100 && c <= 0x17F) {
        if (c == 0x132 || c == 0x133 || c == 0x152 || c == 0x153 || c == 0x149)
            return 0;
        return static_cast<char32_t>(static_cast<unsigned char>(extendedA[c - 0x100]));
    }
    return 0;
}

// Coarse character classes in the order a person-facing sort uses.
unsigned sortClass(char32_t c)
{
    if (isWhitespace(c) || isNewline(c))
        return 0;
    if (c >= '0' && c <= '9')
        return 2;
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c >= 0xC0)
        return 3;
    return 1;
}

// The primary sort key: class, then base letter; ligatures spelled out.
std::vector<char32_t> primaryKey(std::string_view text)
{
    std::vector<char32_t> key;
    key.reserve(text.size());
    auto push = [&](char32_t c) { key.push_back((sortClass(c) << 21) | c); };
    for (size_t i = 0; i < text.size();) {
        Utf8Step step = decodeUtf8At(text, i);
        i += step.length;
        char32_t c = foldCase(step.codePoint);
        switch (c) {
        case 0xDF:
            push('s');
            push('s');
            continue;
        case 0xE6:
            push('a');
            push('e');
            continue;
        case 0x133:
            push('i');
            push('j');
            continue;
        case 0x153:
            push('o');
            push('e');
            continue;
        case 0x149: push('n'); continue;
        default: break;
        }
        char32_t base = latinBase(c);
        push(base ? base : c);
    }
    return key;
}

bool isFoldedSpace(char32_t c, bool newlinesToo) { return isWhitespace(c) || (newlinesToo && isNewline(c)); }

std::string trimmed(std::string_view text, bool newlinesToo)
{
    size_t begin = 0;
    while (begin < text.size()) {
        Utf8Step step = decodeUtf8At(text, begin);
        if (!isFoldedSpace(step.codePoint, newlinesToo))
            break;
        begin += step.length;
    }
    size_t end = begin;
    for (size_t i = begin; i < text.size();) {
        Utf8Step step = decodeUtf8At(text, i);
        i += step.length;
        if (!isFoldedSpace(step.codePoint, newlinesToo))
            end = i;
    }
    return std::string(text.substr(begin, end - begin));
}

// Length in bytes of the match of `needle` (folded) at `at`, or npos.
size_t matchFoldedAt(std::string_view haystack, size_t at, const std::vector<char32_t>& needle)
{
    size_t i = at;
    for (char32_t want : needle) {
        if (i >= haystack.size())
            return TextRange::npos;
        Utf8Step step = decodeUtf8At(haystack, i);
        if (foldCase(step.codePoint) != want)
            return TextRange::npos;
        i += step.length;
    }
    return i - at;
}

bool isCharacterStart(std::string_view text, size_t i)
{
    return i >= text.size() || (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80;
}

}  // namespace

char32_t foldCase(char32_t c)
{
    if (c < 0x80)
        return (c >= 'A' && c <= 'Z') ? c + 0x20 : c;
    if (c < 0x100) {
        if (c == 0xB5)
            return 0x3BC;
        return (c >= 0xC0 && c <= 0xDE && c != 0xD7) ? c + 0x20 : c;
    }
    if (evenPairRange(c))
        return (c % 2 == 0) ? c + 1 : c;
    if (oddPairRange(c))
        return (c % 2 == 1) ? c + 1 : c;
    if (c < 0x180) {
        switch (c) {
        case 0x178: return 0xFF;
        case 0x17F: return 's';
        default: return c;
        }
    }
    if (c >= 0x345 && c <= 0x3FF) {
        if ((c >= 0x391 && c <= 0x3A1) || (c >= 0x3A3 && c <= 0x3AB))
            return c + 0x20;
        if (c >= 0x388 && c <= 0x38A)
            return c + 37;
        if (c >= 0x3FD)
            return c - 130;
        switch (c) {
        case 0x345: return 0x3B9;
        case 0x376: return 0x377;
        case 0x37F: return 0x3F3;
        case 0x386: return 0x3AC;
        case 0x38C: return 0x3CC;
        case 0x38E: return 0x3CD;
        case 0x38F: return 0x3CE;
        case 0x3C2: return 0x3C3;
        case 0x3CF: return 0x3D7;
        case 0x3D0: return 0x3B2;
        case 0x3D1: return 0x3B8;
        case 0x3D5: return 0x3C6;
        case 0x3D6: return 0x3C0;
        case 0x3F0: return 0x3BA;
        case 0x3F1: return 0x3C1;
        case 0x3F4: return 0x3B8;
        case 0x3F5: return 0x3B5;
        case 0x3F7: return 0x3F8;
        case 0x3F9: return 0x3F2;
        case 0x3FA: return 0x3FB;
        default: return c;
        }
    }
    if (c >= 0x400 && c <= 0x40F)
        return c + 0x50;
    if (c >= 0x410 && c <= 0x42F)
        return c + 0x20;
    if (c == 0x4C0)
        return 0x4CF;
    switch (c) {
    case 0x1E9B: return 0x1E61;
    case 0x1E9E: return 0xDF;
    case 0x2126: return 0x3C9;
    case 0x212A: return 'k';
    case 0x212B: return 0xE5;
    default: break;
    }
    if (c >= 0xFF21 && c <= 0xFF3A)
        return c + 0x20;
    return c;
}

char32_t toLowerCase(char32_t c)
{
    if (c == 0x130)
        return 'i';
    return isLowerVariant(c) ? c : foldCase(c);
}

char32_t toUpperCase(char32_t c)
{
    if (c < 0x80)
        return (c >= 'a' && c <= 'z') ? c - 0x20 : c;
    if (c == 0x131)
        return 'I';
    const auto& table = upperTable();
    auto it = table.find(isLowerVariant(c) ? foldCase(c) : c);
    return it == table.end() ? c : it->second;
}

std::string lowercaseString(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        Utf8Step step = decodeUtf8At(text, i);
        appendUtf8(out, toLowerCase(step.codePoint));
        i += step.length;
    }
    return out;
}

std::string uppercaseString(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        Utf8Step step = decodeUtf8At(text, i);
        appendUtf8(out, toUpperCase(step.codePoint));
        i += step.length;
    }
    return out;
}

int caseInsensitiveCompare(std::string_view a, std::string_view b)
{
    return compareSequences(foldedCodePoints(a), foldedCodePoints(b));
}

bool equalsCaseInsensitive(std::string_view a, std::string_view b) { return caseInsensitiveCompare(a, b) == 0; }

int localizedCaseInsensitiveCompare(std::string_view a, std::string_view b)
{
    if (int primary = compareSequences(primaryKey(a), primaryKey(b)))
        return primary;
    return caseInsensitiveCompare(a, b);
}

TextRange rangeOfString(std::string_view haystack, std::string_view needle, unsigned options)
{
    if (needle.empty() || haystack.empty())
        return {};
    const bool backwards = options & kBackwardsSearch;
    const bool anchored = options & kAnchoredSearch;

    if (!(options & kCaseInsensitiveSearch)) {
        if (needle.size() > haystack.size())
            return {};
        if (anchored) {
            size_t at = backwards ? haystack.size() - needle.size() : 0;
            return haystack.substr(at, needle.size()) == needle ? TextRange{at, needle.size()} : TextRange{};
        }
        size_t at = backwards ? haystack.rfind(needle) : haystack.find(needle);
        return at == std::string_view::npos ? TextRange{} : TextRange{at, needle.size()};
    }

    const std::vector<char32_t> folded = foldedCodePoints(needle);
    if (!backwards) {
        for (size_t at = 0; at < haystack.size(); at += decodeUtf8At(haystack, at).length) {
            size_t length = matchFoldedAt(haystack, at, folded);
            if (length != TextRange::npos)
                return {at, length};
            if (anchored)
                break;
        }
        return {};
    }
    for (size_t at = haystack.size(); at-- > 0;) {
        if (!isCharacterStart(haystack, at))
            continue;
        size_t length = matchFoldedAt(haystack, at, folded);
        if (length != TextRange::npos && (!anchored || at + length == haystack.size()))
            return {at, length};
    }
    return {};
}

bool containsString(std::string_view haystack, std::string_view needle, unsigned options)
{
    return rangeOfString(haystack, needle, options).found();
}

bool hasPrefix(std::string_view text, std::string_view prefix) { return text.starts_with(prefix); }

bool hasSuffix(std::string_view text, std::string_view suffix) { return text.ends_with(suffix); }

bool hasPrefixCaseInsensitive(std::string_view text, std::string_view prefix)
{
    return prefix.empty() || rangeOfString(text, prefix, kCaseInsensitiveSearch | kAnchoredSearch).found();
}

bool hasSuffixCaseInsensitive(std::string_view text, std::string_view suffix)
{
    return suffix.empty() ||
        rangeOfString(text, suffix, kCaseInsensitiveSearch | kAnchoredSearch | kBackwardsSearch).found();
}

bool isWhitespace(char32_t c)
{
    return c == ' ' || c == '\t' || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x202F ||
        c == 0x205F || c == 0x3000;
}

bool isNewline(char32_t c) { return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029; }

std::string trimWhitespace(std::string_view text) { return trimmed(text, false); }

std::string trimWhitespaceAndNewlines(std::string_view text) { return trimmed(text, true); }

std::vector<std::string> componentsSeparatedByString(std::string_view text, std::string_view separator)
{
    std::vector<std::string> pieces;
    if (separator.empty()) {
        pieces.emplace_back(text);
        return pieces;
    }
    size_t start = 0;
    for (;;) {
        size_t at = text.find(separator, start);
        if (at == std::string_view::npos) {
            pieces.emplace_back(text.substr(start));
            return pieces;
        }
        pieces.emplace_back(text.substr(start, at - start));
        start = at + separator.size();
    }
}

std::string componentsJoinedByString(const std::vector<std::string>& pieces, std::string_view separator)
{
    std::string out;
    for (size_t i = 0; i < pieces.size(); ++i) {
        if (i)
            out += separator;
        out += pieces[i];
    }
    return out;
}

std::vector<std::string> componentsSeparatedByNewlines(std::string_view text)
{
    std::vector<std::string> pieces;
    size_t start = 0;
    for (size_t i = 0; i < text.size();) {
        Utf8Step step = decodeUtf8At(text, i);
        if (isNewline(step.codePoint)) {
            pieces.emplace_back(text.substr(start, i - start));
            start = i + step.length;
        }
        i += step.length;
    }
    pieces.emplace_back(text.substr(start));
    return pieces;
}

std::vector<std::string> splitLines(std::string_view text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\n' && text[i] != '\r')
            continue;
        lines.emplace_back(text.substr(start, i - start));
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    if (start < text.size())
        lines.emplace_back(text.substr(start));
    return lines;
}

std::string replaceOccurrences(std::string_view text, std::string_view target, std::string_view replacement,
                               unsigned options)
{
    if (target.empty())
        return std::string(text);
    const unsigned findOptions = options & kCaseInsensitiveSearch;
    std::string out;
    out.reserve(text.size());
    size_t start = 0;
    while (start < text.size()) {
        TextRange r = rangeOfString(text.substr(start), target, findOptions);
        if (!r.found())
            break;
        out.append(text.substr(start, r.location));
        out.append(replacement);
        start += r.location + r.length;
    }
    out.append(text.substr(start));
    return out;
}

std::string_view trimSpacesAndTabs(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

}  // namespace fnd
