#include "services/AddressBookVCard.h"

#include "foundation/StringUtils.h"

#include <optional>

namespace svc {

namespace {

// One content line: "group.NAME;PARAM=a,b;PARAM2=c:value".
struct ContentLine {
    std::string name;                // upper case, group dropped
    std::vector<std::string> types;  // the TYPE parameter's values (and 3.0's bare ones), lower case
    std::string value;               // still escaped
};

// Joins folded lines (a line break followed by a blank or a tab continues
// the line) and splits the text at its line breaks (CRLF or LF).
std::vector<std::string> unfoldedLines(std::string_view text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (!lines.empty() && !line.empty() && (line.front() == ' ' || line.front() == '\t'))
            lines.back().append(line.substr(1));
        else
            lines.emplace_back(line);
        start = end + 1;
    }
    return lines;
}

// A parameter's values: "home,work", or quoted as one ("\"home,work\"").
void addTypes(std::string_view list, std::vector<std::string>& types)
{
    list = fnd::trimSpacesAndTabs(list);
    if (list.size() >= 2 && list.front() == '"' && list.back() == '"')
        list = list.substr(1, list.size() - 2);
    size_t start = 0;
    while (start <= list.size()) {
        size_t comma = list.find(',', start);
        if (comma == std::string_view::npos)
            comma = list.size();
        std::string type = fnd::lowercaseString(fnd::trimSpacesAndTabs(list.substr(start, comma - start)));
        if (!type.empty())
            types.push_back(std::move(type));
        start = comma + 1;
    }
}

// The line's parts, or none when it has no ':' outside a quoted parameter value.
std::optional<ContentLine> parseContentLine(std::string_view line)
{
    bool quoted = false;
    size_t colon = std::string_view::npos;
    for (size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '"')
            quoted = !quoted;
        else if (line[i] == ':' && !quoted) {
            colon = i;
            break;
        }
    }
    if (colon == std::string_view::npos)
        return std::nullopt;
    std::string_view head = line.substr(0, colon);
    ContentLine content;
    content.value = std::string(line.substr(colon + 1));
    size_t semicolon = head.find(';');
    std::string_view name = head.substr(0, semicolon);
    if (size_t dot = name.rfind('.'); dot != std::string_view::npos)
        name.remove_prefix(dot + 1);
    content.name = fnd::uppercaseString(fnd::trimSpacesAndTabs(name));
    if (content.name.empty())
        return std::nullopt;
    while (semicolon != std::string_view::npos) {
        size_t next = head.find(';', semicolon + 1);
        std::string_view parameter =
            head.substr(semicolon + 1, next == std::string_view::npos ? next : next - semicolon - 1);
        size_t equals = parameter.find('=');
        if (equals == std::string_view::npos)
            addTypes(parameter, content.types);  // 3.0's "ADR;HOME:..."
        else if (fnd::caseInsensitiveCompare(fnd::trimSpacesAndTabs(parameter.substr(0, equals)), "TYPE") == 0)
            addTypes(parameter.substr(equals + 1), content.types);
        semicolon = next;
    }
    return content;
}

// A text value with its escapes undone: "\n" and "\N" a line break, "\,",
// "\;", "\:" and "\\" the character itself. An unknown escape keeps its character.
std::string unescaped(std::string_view value)
{
    std::string text;
    text.reserve(value.size());
    for (size_t i = 0; i < value.size(); ++i) {
        char c = value[i];
        if (c == '\\' && i + 1 < value.size()) {
            char next = value[++i];
            text.push_back(next == 'n' || next == 'N' ? '\n' : next);
        } else {
            text.push_back(c);
        }
    }
    return text;
}

// A structured value (N, ADR): its components at the unescaped ';', each a
// list at the unescaped ','; the lists' values are unescaped and joined by
// `listSeparator`.
std::vector<std::string> components(std::string_view value, std::string_view listSeparator)
{
    std::vector<std::string> parts(1);
    std::string current;
    auto endValue = [&] {
        std::string text = fnd::trimWhitespace(unescaped(current));
        if (!text.empty()) {
            if (!parts.back().empty())
                parts.back() += listSeparator;
            parts.back() += text;
        }
        current.clear();
    };
    for (size_t i = 0; i < value.size(); ++i) {
        char c = value[i];
        if (c == '\\' && i + 1 < value.size()) {
            current.push_back(c);
            current.push_back(value[++i]);
        } else if (c == ',') {
            endValue();
        } else if (c == ';') {
            endValue();
            parts.emplace_back();
        } else {
            current.push_back(c);
        }
    }
    endValue();
    return parts;
}

std::string componentAt(const std::vector<std::string>& parts, size_t index)
{
    return index < parts.size() ? parts[index] : std::string();
}

// The label a picker shows for a value: its first TYPE that names a place
// or kind rather than a preference or transport.
std::string labelOf(const ContentLine& line)
{
    for (const std::string& type : line.types) {
        if (type != "pref" && type != "internet" && type != "voice" && type != "x400")
            return type;
    }
    return {};
}

// ADR: post office box; extended address; street; locality; region; postal
// code; country. The street keeps its lines (a list, then the extended
// address: "Apt 2") as lines.
PersonAddress addressOf(const ContentLine& line, int identifier)
{
    std::vector<std::string> parts = components(line.value, "\n");
    PersonAddress address{identifier, labelOf(line), {}};
    std::string street = componentAt(parts, 2);
    if (std::string extended = componentAt(parts, 1); !extended.empty())
        street += (street.empty() ? "" : "\n") + extended;
    const std::pair<std::string_view, std::string> named[] = {{kAddressStreetKey, street},
                                                              {kAddressCityKey, componentAt(parts, 3)},
                                                              {kAddressStateKey, componentAt(parts, 4)},
                                                              {kAddressZIPKey, componentAt(parts, 5)},
                                                              {kAddressCountryKey, componentAt(parts, 6)}};
    for (const auto& [key, text] : named) {
        if (!text.empty())
            address.parts.emplace(std::string(key), text);
    }
    return address;
}

// Builds one card from its lines (between BEGIN and END); the reason when it
// is to be skipped.
class CardBuilder {
public:
    // False when the line is no property: the card does not parse.
    bool add(std::string_view rawLine)
    {
        if (fnd::trimSpacesAndTabs(rawLine).empty())
            return true;
        std::optional<ContentLine> line = parseContentLine(rawLine);
        if (!line)
            return false;
        if (line->name == "VERSION")
            version_ = fnd::trimWhitespace(line->value);
        else if (line->name == "FN")
            person_.fullName = fnd::trimWhitespace(unescaped(line->value));
        else if (line->name == "N") {
            std::vector<std::string> parts = components(line->value, " ");
            person_.lastName = componentAt(parts, 0);
            person_.firstName = componentAt(parts, 1);
        } else if (line->name == "ADR")
            person_.addresses.push_back(addressOf(*line, int(person_.addresses.size())));
        else if (line->name == "TEL" || line->name == "EMAIL") {
            auto& list = line->name == "TEL" ? person_.phones : person_.emails;
            std::string text = fnd::trimWhitespace(unescaped(line->value));
            if (!text.empty())
                list.push_back({int(list.size()), labelOf(*line), std::move(text)});
        }
        return true;
    }

    // The person, or the reason the card is skipped.
    std::optional<std::string> problem() const
    {
        if (version_ != "3.0" && version_ != "4.0")
            return version_.empty() ? "no version" : "unsupported version";
        if (person_.displayName().empty())
            return "no name";
        return std::nullopt;
    }

    Person take() { return std::move(person_); }

private:
    std::string version_;
    Person person_;
};

bool isCardLine(std::string_view line, std::string_view keyword)
{
    std::optional<ContentLine> content = parseContentLine(line);
    return content && content->name == keyword &&
        fnd::caseInsensitiveCompare(fnd::trimWhitespace(content->value), "VCARD") == 0;
}

}  // namespace

VCardReading readVCards(std::string_view text)
{
    VCardReading reading;
    std::optional<CardBuilder> card;
    bool broken = false;
    int number = 0;
    auto skip = [&](std::string_view reason) {
        reading.skippedCards.push_back("card " + std::to_string(number) + ": " + std::string(reason));
    };
    for (const std::string& line : unfoldedLines(text)) {
        if (isCardLine(line, "BEGIN")) {
            if (card)
                skip("no END before the next card");
            card.emplace();
            broken = false;
            ++number;
        } else if (!card) {
            continue;  // text between cards belongs to no one
        } else if (isCardLine(line, "END")) {
            if (broken)
                skip("a line that is no property");
            else if (auto problem = card->problem())
                skip(*problem);
            else
                reading.people.push_back(card->take());
            card.reset();
        } else if (!broken && !card->add(line)) {
            broken = true;
        }
    }
    if (card)
        skip("no END");
    return reading;
}

}  // namespace svc
