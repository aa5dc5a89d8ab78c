#include "postcard/json/JDParser.h"

#include "postcard/json/JDErrors.h"
#include "postcard/json/JDOptions.h"

#include <utility>

std::optional<fnd::Value> JDParser::parse(fnd::Error* error)
{
    std::optional<fnd::Value> result;
    skipIgnorable();
    if (atEnd()) {
        failAtEnd();
    } else if (byteAt(pos_) != '{' && byteAt(pos_) != '[') {
        fail("Expected either '[' or '{'.", pos_);
    } else {
        Token token;
        fnd::Value value;
        if (nextToken(token) && readValue(token, value, 0))
            result = std::move(value);
    }
    if (result && !atEnd()) {
        skipIgnorable();
        if (!atEnd() && !hasOption(JDParseOptionPermitTextAfterValidJSON)) {
            fail("A valid JSON object was parsed but there were additional non-white-space characters remaining.",
                 pos_);
            result.reset();
        }
    }
    if (!result && error && error_)
        *error = *error_;
    return result;
}

bool JDParser::fail(std::string message, size_t index)
{
    if (!error_) {
        error_ = makeJDError(std::move(message));
        error_->userInfo.set(kJDAtIndexKey, static_cast<unsigned long long>(index));
        error_->userInfo.set(kJDLineNumberKey, static_cast<unsigned long long>(line_));
    }
    return false;
}

bool JDParser::failAtEnd() { return fail("Reached the end of the buffer.", input_.size()); }

bool JDParser::failExpected(unsigned accept, std::string_view item, std::string_view closer, const Token& token)
{
    // A container accepts one or two things at a time: an item and its
    // closer at the start, a comma and the closer after an item, an item
    // after a comma.
    std::string wanted;
    const std::pair<unsigned, std::string_view> names[] = {
        {AcceptItem, item}, {AcceptComma, "a comma"}, {AcceptCloser, closer}};
    for (const auto& [bit, name] : names) {
        if (!(accept & bit))
            continue;
        wanted += wanted.empty() ? "" : " or ";
        wanted += name;
    }
    return fail("Expected " + wanted + ", not '" + std::string(input_.substr(token.start, token.end - token.start)) +
                    "'",
                token.start);
}

bool JDParser::skipLineBreak()
{
    const uint8_t b = byteAt(pos_);
    size_t length = 0;
    if (b == '\n') {
        length = 1;
    } else if (b == '\r') {
        length = pos_ + 1 < input_.size() && byteAt(pos_ + 1) == '\n' ? 2 : 1;
    } else if (hasOption(JDParseOptionUnicodeNewlines)) {
        const std::string_view rest = input_.substr(pos_);
        if (rest.starts_with("\xE2\x80\xA8") || rest.starts_with("\xE2\x80\xA9"))
            length = 3;
        else if (rest.starts_with("\xC2\x85"))
            length = 2;
    }
    if (length == 0)
        return false;
    pos_ += length;
    ++line_;
    return true;
}

void JDParser::skipComment()
{
    if (input_[pos_ + 1] == '/') {
        pos_ += 2;
        // The line break that ends it is counted by the caller's loop.
        while (!atEnd() && byteAt(pos_) != '\n' && byteAt(pos_) != '\r')
            ++pos_;
        return;
    }
    pos_ += 2;
    while (!atEnd()) {
        if (input_.substr(pos_).starts_with("*/")) {
            pos_ += 2;
            return;
        }
        if (!skipLineBreak())
            ++pos_;
    }
}

void JDParser::skipIgnorable()
{
    while (!atEnd()) {
        const uint8_t b = byteAt(pos_);
        if (b == ' ' || b == '\t') {
            ++pos_;
        } else if (skipLineBreak()) {
            continue;
        } else if (b == '/' && hasOption(JDParseOptionComments) && pos_ + 1 < input_.size() &&
                   (input_[pos_ + 1] == '/' || input_[pos_ + 1] == '*')) {
            skipComment();
        } else {
            return;
        }
    }
}

bool JDParser::failUnexpectedToken()
{
    return fail("Unexpected token, wanted '{', '}', '[', ']', ',', ':', 'true', 'false', 'null', '\"STRING\"', "
                "'NUMBER'.",
                pos_);
}

bool JDParser::readLiteral(Token& token, std::string_view word, TokenType type)
{
    // A literal is recognised only with at least one byte after it; none
    // can end a document anyway.
    if (input_.size() - pos_ <= word.size() || input_.substr(pos_, word.size()) != word)
        return failUnexpectedToken();
    token.type = type;
    pos_ += word.size();
    return true;
}

bool JDParser::nextToken(Token& token)
{
    skipIgnorable();
    if (atEnd())
        return failAtEnd();
    token.start = pos_;
    const uint8_t b = byteAt(pos_);
    bool ok = true;
    switch (b) {
    case '{':
        token.type = TokenType::ObjectOpen;
        ++pos_;
        break;
    case '}':
        token.type = TokenType::ObjectClose;
        ++pos_;
        break;
    case '[':
        token.type = TokenType::ArrayOpen;
        ++pos_;
        break;
    case ']':
        token.type = TokenType::ArrayClose;
        ++pos_;
        break;
    case ':':
        token.type = TokenType::Colon;
        ++pos_;
        break;
    case ',':
        token.type = TokenType::Comma;
        ++pos_;
        break;
    case 't': ok = readLiteral(token, "true", TokenType::True); break;
    case 'f': ok = readLiteral(token, "false", TokenType::False); break;
    case 'n': ok = readLiteral(token, "null", TokenType::Null); break;
    case '"': ok = readString(token); break;
    default:
        if (b == '-' || (b >= '0' && b <= '9'))
            ok = readNumber(token);
        else
            ok = failUnexpectedToken();
    }
    token.end = pos_;
    return ok;
}

bool JDParser::isValueToken(TokenType type)
{
    switch (type) {
    case TokenType::Number:
    case TokenType::String:
    case TokenType::ObjectOpen:
    case TokenType::ArrayOpen:
    case TokenType::True:
    case TokenType::False:
    case TokenType::Null: return true;
    default: return false;
    }
}

bool JDParser::readValue(Token& token, fnd::Value& value, size_t depth)
{
    switch (token.type) {
    case TokenType::ObjectOpen:
    case TokenType::ArrayOpen:
        if (depth + 1 > kJDMaxNestingDepth)
            return fail(std::string(kJDNestingTooDeepMessage), token.start);
        return token.type == TokenType::ArrayOpen ? readArray(value, depth + 1) : readObject(value, depth + 1);
    case TokenType::String: value = fnd::Value(std::move(token.text)); return true;
    case TokenType::Number: value = std::move(token.number); return true;
    case TokenType::True: value = fnd::Value(true); return true;
    case TokenType::False: value = fnd::Value(false); return true;
    default: value = fnd::Value(); return true;
    }
}

bool JDParser::readArray(fnd::Value& value, size_t depth)
{
    fnd::Value::Array items;
    unsigned accept = AcceptItem | AcceptCloser;
    Token token;
    for (;;) {
        if (!nextToken(token))
            return false;
        if (isValueToken(token.type)) {
            if (!(accept & AcceptItem))
                return fail("Unexpected value.", token.start);
            fnd::Value item;
            if (!readValue(token, item, depth))
                return false;
            items.push_back(std::move(item));
            accept = AcceptComma | AcceptCloser;
        } else if (token.type == TokenType::Comma) {
            if (!(accept & AcceptComma))
                return fail("Unexpected ','.", token.start);
            accept = AcceptItem;
        } else if (token.type == TokenType::ArrayClose) {
            if (!(accept & AcceptCloser))
                return fail("Unexpected ']'.", token.start);
            value = fnd::Value(std::move(items));
            return true;
        } else {
            return failExpected(accept, "a value", "a ']'", token);
        }
    }
}

bool JDParser::readObject(fnd::Value& value, size_t depth)
{
    fnd::Value::Dictionary entries;
    unsigned accept = AcceptItem | AcceptCloser;
    Token token;
    for (;;) {
        if (!nextToken(token))
            return false;
        if (token.type == TokenType::String) {
            if (!(accept & AcceptItem))
                return fail("Unexpected string.", token.start);
            std::string key = std::move(token.text);
            if (!nextToken(token))
                return false;
            if (token.type != TokenType::Colon)
                return fail("Expected ':'.", token.start);
            if (!nextToken(token))
                return false;
            if (!isValueToken(token.type))
                return failExpected(accept, "a value", "a '}'", token);
            fnd::Value item;
            if (!readValue(token, item, depth))
                return false;
            // A later duplicate key replaces the earlier one.
            entries.insert_or_assign(std::move(key), std::move(item));
            accept = AcceptComma | AcceptCloser;
        } else if (token.type == TokenType::Comma) {
            if (!(accept & AcceptComma))
                return fail("Unexpected ','.", token.start);
            accept = AcceptItem;
        } else if (token.type == TokenType::ObjectClose) {
            if (!(accept & AcceptCloser))
                return fail("Unexpected '}'.", token.start);
            value = fnd::Value(std::move(entries));
            return true;
        } else {
            return failExpected(accept, "a \"STRING\"", "a '}'", token);
        }
    }
}
