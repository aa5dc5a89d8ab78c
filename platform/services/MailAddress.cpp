#include "services/MailAddress.h"

#include "services/MailError.h"
#include "services/MailText.h"

#include <cctype>

namespace svc {

namespace {

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    return text;
}

fnd::Error badAddress(std::string_view text, std::string_view field)
{
    return fnd::Error::make(std::string(kMailErrorDomain), MailErrorBadAddress,
                            "The " + std::string(field) + " field holds \"" + foldToOneLine(text) +
                                "\", which is not one mail address.");
}

// RFC 5322 atext, the characters of an unquoted local part's words.
bool isAtext(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) ||
        std::string_view("!#$%&'*+-/=?^_`{|}~").find(c) != std::string_view::npos;
}

bool isDomainLabel(std::string_view label)
{
    if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-')
        return false;
    for (char c : label)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-')
            return false;
    return true;
}

// local@domain, with a dot-atom local part and a host name (or an address
// literal in []) as domain.
bool isAddrSpec(std::string_view text)
{
    const size_t at = text.rfind('@');
    if (at == std::string_view::npos || at == 0 || at > 64)
        return false;
    const std::string_view local = text.substr(0, at), domain = text.substr(at + 1);
    if (local.front() == '.' || local.back() == '.' || local.find("..") != std::string_view::npos)
        return false;
    for (char c : local)
        if (!isAtext(c) && c != '.')
            return false;
    if (domain.size() > 2 && domain.front() == '[' && domain.back() == ']')
        return domain.substr(1, domain.size() - 2).find_first_not_of("0123456789.:abcdefABCDEFIPv") ==
            std::string_view::npos;
    if (domain.empty() || domain.size() > 253)
        return false;
    for (size_t start = 0;;) {
        const size_t dot = domain.find('.', start);
        if (!isDomainLabel(domain.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start)))
            return false;
        if (dot == std::string_view::npos)
            return true;
        start = dot + 1;
    }
}

// The display name before "<": a quoted string (its quotes and escapes
// removed) or plain words without specials.
bool readDisplayName(std::string_view text, std::string& name)
{
    text = trimmed(text);
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"') {
        for (size_t i = 1; i + 1 < text.size(); ++i) {
            if (text[i] == '\\' && i + 2 < text.size())
                ++i;
            else if (text[i] == '"')
                return false;
            name += text[i];
        }
        return true;
    }
    if (text.find_first_of("\"<>@,;:\\[]()") != std::string_view::npos)
        return false;
    name = std::string(text);
    return true;
}

}  // namespace

std::string MailAddress::headerForm() const
{
    if (displayName.empty())
        return address;
    bool ascii = true;
    for (unsigned char c : displayName)
        ascii = ascii && c >= 0x20 && c < 0x7F;
    if (!ascii)
        return encodeHeaderValue(displayName) + " <" + address + ">";
    std::string quoted = "\"";
    for (char c : displayName) {
        if (c == '"' || c == '\\')
            quoted += '\\';
        quoted += c;
    }
    return quoted + "\" <" + address + ">";
}

fnd::Result<MailAddress> parseMailAddress(std::string_view text, std::string_view field)
{
    for (unsigned char c : text)
        if (c < 0x20 || c == 0x7F)
            return badAddress(text, field);
    const std::string_view whole = trimmed(text);
    MailAddress parsed;
    const size_t open = whole.rfind('<');
    if (open == std::string_view::npos) {
        parsed.address = std::string(whole);
    } else {
        if (whole.back() != '>' || !readDisplayName(whole.substr(0, open), parsed.displayName))
            return badAddress(text, field);
        parsed.address = std::string(trimmed(whole.substr(open + 1, whole.size() - open - 2)));
    }
    if (!isAddrSpec(parsed.address))
        return badAddress(text, field);
    return parsed;
}

fnd::Result<std::vector<MailAddress>> parseMailAddressList(std::string_view text, std::string_view field)
{
    std::vector<MailAddress> addresses;
    bool quoted = false;
    size_t start = 0;
    for (size_t i = 0; i <= text.size(); ++i) {
        if (i < text.size() && text[i] == '\\' && quoted) {
            ++i;
            continue;
        }
        if (i < text.size() && text[i] == '"')
            quoted = !quoted;
        if (i < text.size() && (text[i] != ',' || quoted))
            continue;
        const std::string_view entry = text.substr(start, i - start);
        start = i + 1;
        if (trimmed(entry).empty())
            continue;
        addresses.push_back(FND_TRY(parseMailAddress(entry, field)));
    }
    return addresses;
}

}  // namespace svc
