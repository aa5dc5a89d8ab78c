#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace fnd {

// The user's language and country, as the POSIX locale variables give them.
// The environment is read on every call, so a test that sets LANG sees it at
// once.
class Locale {
public:
    // Language codes, most preferred first, without duplicates: the
    // colon-separated LANGUAGE list, then the first of LC_ALL, LC_MESSAGES
    // and LANG that is set ("fr_FR.UTF-8" -> "fr"). As in the C library,
    // LANGUAGE counts only when that locale is not "C". "C", "POSIX" or
    // nothing at all gives "en", so the list is never empty.
    static std::vector<std::string> preferredLanguages();
    // The territory of the first of LC_ALL, LC_MESSAGES and LANG that is set
    // ("fr_FR.UTF-8" -> "FR"), upper case; empty when it names none.
    static std::string countryCode();
    // The country's English name ("France"), or empty for no or an unknown code.
    static std::string countryName();
    static std::string countryNameForCode(std::string_view code);

    // The language code of one locale name ("pt_BR.UTF-8@euro" -> "pt"), and
    // its territory ("BR"); empty for "C", "POSIX" and malformed names.
    static std::string languageOfLocaleName(std::string_view name);
    static std::string territoryOfLocaleName(std::string_view name);
};

}  // namespace fnd
