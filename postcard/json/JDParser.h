#pragma once

#include "foundation/Error.h"
#include "foundation/Value.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// One strict parse of UTF-8 JSON text into a value tree: the top level must
// be an array or an object, the first error is the one reported (with the
// byte index and line where it happened), and nesting is bounded. The
// decoder creates one per parse.
class JDParser {
public:
    JDParser(unsigned options, std::string_view input) : options_(options), input_(input) {}

    // The tree, or nothing with the first error stored through `error`.
    std::optional<fnd::Value> parse(fnd::Error* error);

private:
    enum class TokenType {
        Number,
        String,
        ObjectOpen,
        ObjectClose,
        ArrayOpen,
        ArrayClose,
        Colon,
        Comma,
        True,
        False,
        Null
    };
    struct Token {
        TokenType type = TokenType::Null;
        size_t start = 0;
        size_t end = 0;
        std::string text;   // a string's decoded bytes
        fnd::Value number;  // a number's value
    };
    // What a container accepts next.
    enum Accept : unsigned { AcceptItem = 1, AcceptComma = 2, AcceptCloser = 4 };

    bool atEnd() const { return pos_ >= input_.size(); }
    uint8_t byteAt(size_t index) const { return static_cast<uint8_t>(input_[index]); }
    bool hasOption(unsigned option) const { return (options_ & option) != 0; }

    // Errors: only the first of a parse is kept. Each returns false so that
    // a failing step can `return fail(...)`.
    bool fail(std::string message, size_t index);
    bool failAtEnd();
    bool failUnexpectedToken();
    bool failExpected(unsigned accept, std::string_view item, std::string_view closer, const Token& token);

    // White space, line breaks and (by option) comments and Unicode breaks.
    void skipIgnorable();
    bool skipLineBreak();
    void skipComment();
    bool nextToken(Token& token);
    bool readLiteral(Token& token, std::string_view word, TokenType type);

    bool readString(Token& token);
    bool readEscape(std::string& text, size_t& at);
    bool readUnicodeEscape(std::string& text, size_t& at);
    bool readHexQuad(size_t at, uint32_t& value);
    bool readMultiByteCharacter(std::string& text, size_t& at);

    bool readNumber(Token& token);
    bool scanDigits(size_t& at);
    bool convertNumber(Token& token, bool isReal);

    static bool isValueToken(TokenType type);
    bool readValue(Token& token, fnd::Value& value, size_t depth);
    bool readArray(fnd::Value& value, size_t depth);
    bool readObject(fnd::Value& value, size_t depth);

    unsigned options_;
    std::string_view input_;
    size_t pos_ = 0;
    size_t line_ = 1;
    std::optional<fnd::Error> error_;
};
