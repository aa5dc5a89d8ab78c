#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace ui {

// A range of text in UTF-16 units, as the platform counts (an emoji is 2).
struct TextRange {
    size_t location = 0;
    size_t length = 0;
    bool operator==(const TextRange&) const = default;
};

enum class KeyboardType {
    Default = 0,
    ASCIICapable = 1,
    NumbersAndPunctuation = 2,
    URL = 3,
    NumberPad = 4,
    PhonePad = 5,
    NamePhonePad = 6,
    EmailAddress = 7,
    DecimalPad = 8,
};
enum class ReturnKeyType {
    Default = 0,
    Go = 1,
    Google = 2,
    Join = 3,
    Next = 4,
    Route = 5,
    Search = 6,
    Send = 7,
    Yahoo = 8,
    Done = 9,
    EmergencyCall = 10
};
enum class TextAutocapitalizationType { None = 0, Words = 1, Sentences = 2, AllCharacters = 3 };
enum class TextAutocorrectionType { Default = 0, No = 1, Yes = 2 };

// What the on-screen keyboard of a text input offers; the input keeps to it
// when text comes from a hardware keyboard (a number pad takes digits only).
struct TextInputTraits {
    KeyboardType keyboardType = KeyboardType::Default;
    ReturnKeyType returnKeyType = ReturnKeyType::Default;
    TextAutocapitalizationType autocapitalizationType = TextAutocapitalizationType::Sentences;
    TextAutocorrectionType autocorrectionType = TextAutocorrectionType::Default;
    bool secureTextEntry = false;
    bool enablesReturnKeyAutomatically = false;
};

namespace text_input {
// The typed text without what the keyboard type cannot produce.
std::string filterForKeyboard(std::string_view typed, KeyboardType type);
// Replaces `range` (UTF-16 units, clamped to the text) by `replacement`.
std::string replaced(std::string_view text, TextRange range, std::string_view replacement);
// The UTF-16 range of the character before / after a position (empty at the ends).
TextRange characterBefore(std::string_view text, size_t position);
TextRange characterAfter(std::string_view text, size_t position);
// The word, run of spaces or run of punctuation at a position (the one
// before it at the end of the text), as a double click selects it.
TextRange wordAt(std::string_view text, size_t position);
}  // namespace text_input

}  // namespace ui
