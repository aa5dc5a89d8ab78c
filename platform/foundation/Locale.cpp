#include "foundation/Locale.h"

#include "foundation/StringUtils.h"

#include <algorithm>
#include <cstdlib>

namespace fnd {

namespace {

constexpr std::string_view kFallbackLanguage = "en";

bool isAsciiLetters(std::string_view text)
{
    return !text.empty() &&
        std::all_of(text.begin(), text.end(), [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); });
}

std::string_view environmentValue(const char* name)
{
    const char* value = std::getenv(name);
    return value ? std::string_view(value) : std::string_view();
}

// The locale the messages are shown in: the first variable that is set, as
// the C library picks it.
std::string_view messagesLocaleName()
{
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        std::string_view value = environmentValue(name);
        if (!value.empty())
            return value;
    }
    return {};
}

// "fr_FR.UTF-8@euro" -> "fr_FR".
std::string_view withoutCodesetAndModifier(std::string_view name) { return name.substr(0, name.find_first_of(".@")); }

}  // namespace

std::string Locale::languageOfLocaleName(std::string_view name)
{
    const std::string_view base = withoutCodesetAndModifier(name);
    if (base == "C" || base == "POSIX")
        return {};
    const std::string_view language = base.substr(0, base.find('_'));
    if (!isAsciiLetters(language) || language.size() > 3)
        return {};
    return lowercaseString(language);
}

std::string Locale::territoryOfLocaleName(std::string_view name)
{
    const std::string_view base = withoutCodesetAndModifier(name);
    const size_t underscore = base.find('_');
    if (underscore == std::string_view::npos || languageOfLocaleName(name).empty())
        return {};
    const std::string_view territory = base.substr(underscore + 1);
    if (!isAsciiLetters(territory) || territory.size() != 2)
        return {};
    return uppercaseString(territory);
}

std::vector<std::string> Locale::preferredLanguages()
{
    std::vector<std::string> languages;
    auto add = [&languages](std::string_view name) {
        std::string language = languageOfLocaleName(name);
        if (!language.empty() && std::find(languages.begin(), languages.end(), language) == languages.end())
            languages.push_back(std::move(language));
    };
    // The C library ignores LANGUAGE when the messages locale is "C".
    const std::string_view messages = messagesLocaleName();
    if (!languageOfLocaleName(messages).empty()) {
        for (const std::string& name : componentsSeparatedByString(environmentValue("LANGUAGE"), ":"))
            add(name);
    }
    add(messages);
    if (languages.empty())
        languages.emplace_back(kFallbackLanguage);
    return languages;
}

std::string Locale::countryCode() { return territoryOfLocaleName(messagesLocaleName()); }

std::string Locale::countryName() { return countryNameForCode(countryCode()); }

}  // namespace fnd
