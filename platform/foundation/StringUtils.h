#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace fnd {

// Text operations the platform's string class offers, on UTF-8 std::string.
//
// Case: characters are compared by Unicode simple case folding (one character
// to one character) for ASCII, Latin-1, Latin Extended-A, Greek and Coptic,
// Cyrillic (with its supplement), Latin Extended Additional, the letterlike
// Kelvin, Ohm and Angstrom signs and the fullwidth Latin letters. Other
// scripts compare exactly. Full folding (German sharp s against "ss") is not
// done; nor is canonical equivalence: a precomposed and a decomposed accent
// differ, as in the platform's literal search.
//
// Offsets and lengths below are byte offsets into the UTF-8 text, so they can
// be handed to substr(); use Utf16.h to convert to the platform's UTF-16
// ranges where one is stored or shown.

// Simple (one character to one) mappings over the blocks above. Lower and
// upper case take no context and do not expand: "ß" stays "ß" in upper case
// and a capital sigma lowers to "σ" even at the end of a word.
char32_t foldCase(char32_t c);
char32_t toLowerCase(char32_t c);
char32_t toUpperCase(char32_t c);

std::string lowercaseString(std::string_view text);
std::string uppercaseString(std::string_view text);

// <0, 0 or >0, comparing the case-folded characters by code point.
int caseInsensitiveCompare(std::string_view a, std::string_view b);
bool equalsCaseInsensitive(std::string_view a, std::string_view b);
// For sorting: a strict weak order by caseInsensitiveCompare.
struct CaseInsensitiveLess {
    bool operator()(std::string_view a, std::string_view b) const { return caseInsensitiveCompare(a, b) < 0; }
};

// The platform's localized case-insensitive comparison, for sorting names a
// person reads, approximated for English: letters compare by their base
// letter first (so "Émile" sorts among the E's, and "æ" as "ae"), spaces
// before punctuation and symbols, those before digits, digits before
// letters; ties are broken by the accented, case-folded text. Equal only when
// caseInsensitiveCompare says so.
int localizedCaseInsensitiveCompare(std::string_view a, std::string_view b);

// Search options, combinable with |.
enum SearchOptions : unsigned {
    kSearchDefault = 0,
    kCaseInsensitiveSearch = 1,
    kBackwardsSearch = 4,  // the last occurrence
    kAnchoredSearch = 8,   // only at the start (or, backwards, at the end)
};

// A found range of bytes in the searched text.
struct TextRange {
    static constexpr size_t npos = std::string_view::npos;
    size_t location = npos;
    size_t length = 0;
    bool found() const { return location != npos; }
    bool operator==(const TextRange&) const = default;
};

// The first (or last) occurrence of `needle` in `haystack`. An empty needle
// is never found, as on the platform. A case-insensitive match may differ in
// byte length from the needle (an "ſ" matches "s"), hence the returned length.
TextRange rangeOfString(std::string_view haystack, std::string_view needle, unsigned options = kSearchDefault);
bool containsString(std::string_view haystack, std::string_view needle, unsigned options = kSearchDefault);

bool hasPrefix(std::string_view text, std::string_view prefix);
bool hasSuffix(std::string_view text, std::string_view suffix);
bool hasPrefixCaseInsensitive(std::string_view text, std::string_view prefix);
bool hasSuffixCaseInsensitive(std::string_view text, std::string_view suffix);

// The platform's whitespace (space, tab and the other Unicode space
// separators) and newlines (U+000A to U+000D, U+0085, U+2028, U+2029).
bool isWhitespace(char32_t c);
bool isNewline(char32_t c);

std::string trimWhitespace(std::string_view text);
std::string trimWhitespaceAndNewlines(std::string_view text);
// Without the spaces and tabs at either end: the optional whitespace around
// the values of protocol fields.
std::string_view trimSpacesAndTabs(std::string_view text);

// Pieces between occurrences of the separator, empty ones included: "a,,b"
// at "," gives "a", "", "b"; an empty text gives one empty piece; an empty
// separator gives the whole text.
std::vector<std::string> componentsSeparatedByString(std::string_view text, std::string_view separator);
std::string componentsJoinedByString(const std::vector<std::string>& pieces, std::string_view separator);

// Splitting at every newline character, each one ending a piece on its own:
// "a\r\nb\n" gives "a", "", "b", "" — the platform's split at its newline
// character set, which a line-per-entry resource file relies on.
std::vector<std::string> componentsSeparatedByNewlines(std::string_view text);

// Lines as a reader sees them: "\n", "\r\n" and "\r" each end one line, and
// a final line ending does not start another: "a\r\nb\n" gives "a", "b".
std::vector<std::string> splitLines(std::string_view text);

// Every occurrence of `target` replaced, scanning left to right without
// rescanning replaced text. An empty target leaves the text as it is.
std::string replaceOccurrences(std::string_view text, std::string_view target, std::string_view replacement,
                               unsigned options = kSearchDefault);

}  // namespace fnd
