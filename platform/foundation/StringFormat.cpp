#include "foundation/StringFormat.h"

#include "foundation/Log.h"
#include "foundation/Utf16.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>

namespace fnd {

namespace {

enum class Length { None, Char, Short, Long, LongLong, LongDouble, IntMax, Size, PtrDiff };

struct Directive {
    std::string_view written;  // the whole directive as it appears, for messages
    bool leftAlign = false;
    bool plus = false;
    bool space = false;
    bool alternate = false;
    bool zeroPad = false;
    int width = -1;
    int precision = -1;
    Length length = Length::None;
    char conversion = 0;
};

// The directive as the C library's printf reads it, up to its length and
// conversion: "%", the flags, the width and the precision, each as resolved
// (a '*' already replaced by its argument).
std::string cFormatWithoutConversion(const Directive& d)
{
    std::string out = "%";
    if (d.leftAlign)
        out += '-';
    if (d.plus)
        out += '+';
    if (d.space)
        out += ' ';
    if (d.alternate)
        out += '#';
    if (d.zeroPad)
        out += '0';
    if (d.width >= 0)
        out += std::to_string(d.width);
    if (d.precision >= 0)
        out += "." + std::to_string(d.precision);
    return out;
}

class Formatter {
public:
    Formatter(std::string_view format, std::span<const FormatArg> args) : format_(format), args_(args) {}

    std::string run();

private:
    const FormatArg* nextArgument(const Directive& d, size_t position);
    std::optional<int64_t> starArgument(const Directive& d, const char* what);
    bool parseNumber(size_t& i, int& out) const;
    void complain(const Directive& d, const std::string& problem) const;

    void emit(const Directive& d, const FormatArg* arg);
    void emitInteger(const Directive& d, const FormatArg& arg, bool isSigned);
    void emitReal(const Directive& d, double value);
    void emitText(const Directive& d, std::string_view text, bool countCharacters);
    void emitCharacter(const Directive& d, const FormatArg& arg);
    void pad(const Directive& d, std::string_view body);

    std::string_view format_;
    std::span<const FormatArg> args_;
    size_t nextSequential_ = 0;
    bool usedPositions_ = false;
    size_t highestUsed_ = 0;
    std::string out_;
};

void Formatter::complain(const Directive& d, const std::string& problem) const
{
    fnd::log("format \"" + std::string(format_) + "\": " + std::string(d.written) + ": " + problem);
}

bool Formatter::parseNumber(size_t& i, int& out) const
{
    if (i >= format_.size() || format_[i] < '0' || format_[i] > '9')
        return false;
    long long n = 0;
    while (i < format_.size() && format_[i] >= '0' && format_[i] <= '9') {
        n = std::min<long long>(n * 10 + (format_[i] - '0'), 1 << 20);  // a sane cap on widths
        ++i;
    }
    out = static_cast<int>(n);
    return true;
}

const FormatArg* Formatter::nextArgument(const Directive& d, size_t position)
{
    size_t index;
    if (position > 0) {
        index = position - 1;
        usedPositions_ = true;
    } else {
        index = nextSequential_++;
    }
    if (index >= args_.size()) {
        complain(d, "missing argument " + std::to_string(index + 1));
        return nullptr;
    }
    highestUsed_ = std::max(highestUsed_, index + 1);
    return &args_[index];
}

// A width or precision given as '*': the next argument, an integer, kept
// within the same cap as written widths.
std::optional<int64_t> Formatter::starArgument(const Directive& d, const char* what)
{
    constexpr int64_t kCap = 1 << 20;
    const FormatArg* arg = nextArgument(d, 0);
    if (!arg)
        return std::nullopt;
    if (arg->kind() == FormatArg::Kind::Signed)
        return std::clamp<int64_t>(arg->signedValue(), -kCap, kCap);
    if (arg->kind() == FormatArg::Kind::Unsigned)
        return static_cast<int64_t>(std::min<uint64_t>(arg->unsignedValue(), kCap));
    complain(d, std::string(what) + " argument is not an integer");
    return std::nullopt;
}

std::string Formatter::run()
{
    out_.reserve(format_.size() + 16 * args_.size());
    size_t i = 0;
    while (i < format_.size()) {
        size_t percent = format_.find('%', i);
        if (percent == std::string_view::npos) {
            out_.append(format_.substr(i));
            break;
        }
        out_.append(format_.substr(i, percent - i));
        size_t start = percent;
        i = percent + 1;
        Directive d;

        // Position: digits followed by '$'.
        size_t position = 0;
        {
            size_t j = i;
            int n = 0;
            if (parseNumber(j, n) && j < format_.size() && format_[j] == '$' && n > 0) {
                position = static_cast<size_t>(n);
                i = j + 1;
            }
        }
        for (; i < format_.size(); ++i) {
            char c = format_[i];
            if (c == '-')
                d.leftAlign = true;
            else if (c == '+')
                d.plus = true;
            else if (c == ' ')
                d.space = true;
            else if (c == '#')
                d.alternate = true;
            else if (c == '0')
                d.zeroPad = true;
            else if (c == '\'')
                continue;  // grouping: not used by the platform's C locale
            else
                break;
        }
        // Width and precision as '*' arguments are fetched once the directive is known.
        bool widthFromArgument = false;
        bool precisionFromArgument = false;
        if (i < format_.size() && format_[i] == '*') {
            widthFromArgument = true;
            ++i;
        } else {
            parseNumber(i, d.width);
        }
        if (i < format_.size() && format_[i] == '.') {
            ++i;
            if (i < format_.size() && format_[i] == '*') {
                precisionFromArgument = true;
                ++i;
            } else if (!parseNumber(i, d.precision)) {
                d.precision = 0;
            }
        }
        if (i < format_.size()) {
            switch (format_[i]) {
            case 'h':
                ++i;
                d.length = Length::Short;
                if (i < format_.size() && format_[i] == 'h') {
                    d.length = Length::Char;
                    ++i;
                }
                break;
            case 'l':
                ++i;
                d.length = Length::Long;
                if (i < format_.size() && format_[i] == 'l') {
                    d.length = Length::LongLong;
                    ++i;
                }
                break;
            case 'q':
                ++i;
                d.length = Length::LongLong;
                break;
            case 'L':
                ++i;
                d.length = Length::LongDouble;
                break;
            case 'j':
                ++i;
                d.length = Length::IntMax;
                break;
            case 'z':
                ++i;
                d.length = Length::Size;
                break;
            case 't':
                ++i;
                d.length = Length::PtrDiff;
                break;
            default: break;
            }
        }
        if (i >= format_.size()) {
            d.written = format_.substr(start);
            complain(d, "unfinished directive");
            out_.append(d.written);
            break;
        }
        d.conversion = format_[i++];
        d.written = format_.substr(start, i - start);

        if (d.conversion == '%') {
            out_.push_back('%');
            continue;
        }
        if (widthFromArgument) {
            if (auto n = starArgument(d, "width")) {
                if (*n < 0)
                    d.leftAlign = true;
                d.width = static_cast<int>(*n < 0 ? -*n : *n);
            }
        }
        if (precisionFromArgument) {
            if (auto n = starArgument(d, "precision"))
                d.precision = *n < 0 ? -1 : static_cast<int>(*n);  // negative: as if none was given
        }

        switch (d.conversion) {
        case 'd':
        case 'i':
        case 'u':
        case 'o':
        case 'x':
        case 'X':
        case 'c':
        case 'C':
        case 'f':
        case 'F':
        case 'e':
        case 'E':
        case 'g':
        case 'G':
        case 'a':
        case 'A':
        case 's':
        case 'S':
        case '@':
        case 'p': emit(d, nextArgument(d, position)); break;
        case 'D':
        case 'U':
        case 'O':
            // Old spellings of %ld, %lu, %lo.
            d.conversion = static_cast<char>(d.conversion - 'A' + 'a');
            d.length = Length::Long;
            emit(d, nextArgument(d, position));
            break;
        case 'n':
            complain(d, "%n is not supported");
            nextArgument(d, position);
            break;
        default:
            complain(d, "unknown conversion");
            out_.append(d.written);
            break;
        }
    }
    if (!usedPositions_ && highestUsed_ < args_.size()) {
        fnd::log("format \"" + std::string(format_) + "\": " + std::to_string(args_.size() - highestUsed_) +
                 " argument(s) not used");
    }
    return std::move(out_);
}

void Formatter::emit(const Directive& d, const FormatArg* arg)
{
    if (!arg) {
        emitText(d, "(null)", true);
        return;
    }
    using Kind = FormatArg::Kind;
    const Kind kind = arg->kind();
    const bool isNumber = kind == Kind::Signed || kind == Kind::Unsigned || kind == Kind::Real ||
        (kind == Kind::Value && arg->value().isNumber());

    switch (d.conversion) {
    case 'd':
    case 'i':
    case 'u':
    case 'o':
    case 'x':
    case 'X':
        if (isNumber) {
            emitInteger(d, *arg, d.conversion == 'd' || d.conversion == 'i');
            return;
        }
        break;
    case 'c':
    case 'C':
        if (isNumber) {
            emitCharacter(d, *arg);
            return;
        }
        break;
    case 'f':
    case 'F':
    case 'e':
    case 'E':
    case 'g':
    case 'G':
    case 'a':
    case 'A':
        if (isNumber) {
            double v = kind == Kind::Signed ? static_cast<double>(arg->signedValue())
                : kind == Kind::Unsigned    ? static_cast<double>(arg->unsignedValue())
                : kind == Kind::Real        ? arg->realValue()
                                            : arg->value().doubleValue();
            emitReal(d, v);
            return;
        }
        break;
    case 's':
    case 'S':
        if (kind == Kind::Text) {
            emitText(d, arg->text(), false);
            return;
        }
        if (kind == Kind::NullText) {
            emitText(d, "(null)", false);
            return;
        }
        if (kind == Kind::Value && arg->value().isString()) {
            emitText(d, arg->value().string(), false);
            return;
        }
        break;
    case 'p':
        if (kind == Kind::Pointer) {
            emitText(d, "0x" + fnd::format("%llx", static_cast<unsigned long long>(arg->pointer())), true);
            return;
        }
        break;
    case '@': break;
    default: break;
    }

    // %@, or an argument that does not fit the directive: print it as an object.
    std::string text;
    switch (kind) {
    case Kind::Signed: text = std::to_string(arg->signedValue()); break;
    case Kind::Unsigned: text = std::to_string(arg->unsignedValue()); break;
    case Kind::Real: text = shortestNumberString(arg->realValue()); break;
    case Kind::Text: text = std::string(arg->text()); break;
    case Kind::NullText: text = "(null)"; break;
    case Kind::Value: text = objectDescription(arg->value()); break;
    case Kind::Pointer:
        text = arg->pointer() ? fnd::format("<0x%llx>", static_cast<unsigned long long>(arg->pointer())) : "(null)";
        break;
    }
    if (d.conversion != '@' && !(d.conversion == 'p' && kind == Kind::Pointer))
        complain(d, "argument is not of the kind the directive prints; printed as an object");
    else if (d.conversion == '@' && kind == Kind::Pointer)
        complain(d, "a raw pointer is not an object");
    Directive asObject = d;
    asObject.zeroPad = false;
    emitText(asObject, text, true);
}

void Formatter::emitInteger(const Directive& d, const FormatArg& arg, bool isSigned)
{
    using Kind = FormatArg::Kind;
    // The bits the argument carries, and its width in bytes for two's complement.
    uint64_t bits;
    size_t bytes = arg.bytes();
    switch (arg.kind()) {
    case Kind::Signed: bits = static_cast<uint64_t>(arg.signedValue()); break;
    case Kind::Unsigned: bits = arg.unsignedValue(); break;
    case Kind::Real: {
        complain(d, "a real number given to an integer directive; truncated");
        double r = arg.realValue();
        int64_t v = std::isnan(r)         ? 0
            : r >= 9.2233720368547758e18  ? std::numeric_limits<int64_t>::max()
            : r <= -9.2233720368547758e18 ? std::numeric_limits<int64_t>::min()
                                          : static_cast<int64_t>(r);
        bits = static_cast<uint64_t>(v);
        bytes = 8;
        break;
    }
    default:  // a number Value, read the way the platform reads a number object
        bits = static_cast<uint64_t>(arg.value().integerValue());
        bytes = 8;
        break;
    }
    const bool argumentSigned = arg.kind() != Kind::Unsigned;

    // hh and h cut the number to that size, as C does.
    if (d.length == Length::Char)
        bytes = 1;
    else if (d.length == Length::Short)
        bytes = 2;

    std::string cFormat = cFormatWithoutConversion(d);
    cFormat += "ll";

    char buffer[128];
    std::string big;
    auto print = [&](auto value) {
        int n = std::snprintf(buffer, sizeof buffer, cFormat.c_str(), value);
        if (n < 0)
            return;
        if (static_cast<size_t>(n) < sizeof buffer) {
            out_.append(buffer, static_cast<size_t>(n));
        } else {
            big.resize(static_cast<size_t>(n) + 1);
            std::snprintf(big.data(), big.size(), cFormat.c_str(), value);
            out_.append(big.data(), static_cast<size_t>(n));
        }
    };

    if (isSigned) {
        int64_t value;
        if (bytes == 1)
            value = static_cast<int8_t>(bits);
        else if (bytes == 2)
            value = static_cast<int16_t>(bits);
        else if (bytes == 4 && argumentSigned)
            value = static_cast<int32_t>(bits);
        else if (!argumentSigned && bits > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) {
            // An unsigned value too large for %d: print its true value.
            cFormat += 'u';
            print(static_cast<unsigned long long>(bits));
            return;
        } else
            value = static_cast<int64_t>(bits);
        cFormat += 'd';
        print(static_cast<long long>(value));
    } else {
        uint64_t value = bits;
        if (bytes < 8)
            value &= (uint64_t{1} << (bytes * 8)) - 1;
        cFormat += d.conversion;
        print(static_cast<unsigned long long>(value));
    }
}

void Formatter::emitReal(const Directive& d, double value)
{
    std::string cFormat = cFormatWithoutConversion(d);
    cFormat += d.conversion;
    int n = std::snprintf(nullptr, 0, cFormat.c_str(), value);
    if (n <= 0)
        return;
    std::string text(static_cast<size_t>(n) + 1, '\0');
    std::snprintf(text.data(), text.size(), cFormat.c_str(), value);
    text.resize(static_cast<size_t>(n));
    out_ += text;
}

void Formatter::emitCharacter(const Directive& d, const FormatArg& arg)
{
    using Kind = FormatArg::Kind;
    int64_t code = arg.kind() == Kind::Signed ? arg.signedValue()
        : arg.kind() == Kind::Unsigned        ? static_cast<int64_t>(arg.unsignedValue())
        : arg.kind() == Kind::Real            ? static_cast<int64_t>(arg.realValue())
                                              : arg.value().integerValue();
    char32_t c;
    if (d.conversion == 'c') {
        // A C char: a byte; one above 127 is taken as a Latin-1 character so
        // the result stays valid UTF-8.
        c = static_cast<unsigned char>(code);
    } else {
        // A UTF-16 unit.
        c = static_cast<char16_t>(code);
    }
    std::string text;
    appendUtf8(text, c);
    Directive plain = d;
    plain.precision = -1;
    emitText(plain, text, true);
}

void Formatter::emitText(const Directive& d, std::string_view text, bool countCharacters)
{
    std::string_view body = text;
    if (d.precision >= 0) {
        size_t limit = static_cast<size_t>(d.precision);
        if (countCharacters) {
            body = body.substr(0, utf8OffsetForUtf16Offset(body, limit));
        } else if (body.size() > limit) {
            // Cut at the byte limit, backing off to the start of a character.
            size_t cut = limit;
            while (cut > 0 && (static_cast<unsigned char>(body[cut]) & 0xC0) == 0x80)
                --cut;
            body = body.substr(0, cut);
        }
    }
    Directive noZeros = d;
    noZeros.zeroPad = false;
    if (!countCharacters && d.width >= 0) {
        // %s pads to a width in bytes.
        size_t w = static_cast<size_t>(d.width);
        if (body.size() >= w) {
            out_.append(body);
        } else if (d.leftAlign) {
            out_.append(body);
            out_.append(w - body.size(), ' ');
        } else {
            out_.append(w - body.size(), ' ');
            out_.append(body);
        }
        return;
    }
    pad(noZeros, body);
}

void Formatter::pad(const Directive& d, std::string_view body)
{
    size_t length = utf16Length(body);
    size_t w = d.width > 0 ? static_cast<size_t>(d.width) : 0;
    if (length >= w) {
        out_.append(body);
        return;
    }
    if (d.leftAlign) {
        out_.append(body);
        out_.append(w - length, ' ');
    } else {
        out_.append(w - length, ' ');
        out_.append(body);
    }
}

}  // namespace

std::string formatArgs(std::string_view format, std::span<const FormatArg> args)
{
    return Formatter(format, args).run();
}

std::string shortestNumberString(double value)
{
    if (std::isnan(value))
        return "nan";
    if (std::isinf(value))
        return value < 0 ? "-inf" : "inf";
    if (value == std::trunc(value) && std::fabs(value) < 1e16) {
        char buffer[32];
        int n = std::snprintf(buffer, sizeof buffer, "%.0f", value);
        return std::string(buffer, static_cast<size_t>(std::max(n, 0)));
    }
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

std::string objectDescription(const Value& value)
{
    if (value.isReal())
        return shortestNumberString(value.doubleValue());
    return value.description();
}

}  // namespace fnd
