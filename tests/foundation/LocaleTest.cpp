#include "foundation/Locale.h"

#include "support/ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <optional>

using fnd::Locale;
using testing_support::ScopedEnvironment;

namespace {

struct LocaleEnvironment {
    std::optional<std::string> language, lcAll, lcMessages, lang;
    std::vector<std::string> languages;
    std::string country;
};

}  // namespace

TEST(LocaleTest, LanguagesAndCountryFromTheLocaleVariables)
{
    const std::vector<LocaleEnvironment> cases = {
        {{}, {}, {}, "fr_FR.UTF-8", {"fr"}, "FR"},
        {{}, {}, {}, "C", {"en"}, ""},
        {{}, {}, {}, "POSIX", {"en"}, ""},
        {{}, {}, {}, {}, {"en"}, ""},
        {{}, {}, {}, "C.UTF-8", {"en"}, ""},
        {{}, "de_AT.UTF-8", "it_IT", "fr_FR", {"de"}, "AT"},
        {{}, {}, "pt_BR.UTF-8@euro", "fr_FR", {"pt"}, "BR"},
        {"sv:nb:sv", {}, {}, "en_GB.UTF-8", {"sv", "nb", "en"}, "GB"},
        // The C library ignores LANGUAGE under the "C" locale.
        {"sv", {}, {}, "C", {"en"}, ""},
        {{}, {}, {}, "ja", {"ja"}, ""},
        {{}, {}, {}, "fr_F1", {"fr"}, ""},
        {{}, {}, {}, "???", {"en"}, ""},
    };
    for (const LocaleEnvironment& c : cases) {
        SCOPED_TRACE(c.lang.value_or("(no LANG)") + " / " + c.lcAll.value_or("(no LC_ALL)") + " / " +
                     c.language.value_or("(no LANGUAGE)"));
        ScopedEnvironment language("LANGUAGE", c.language), lcAll("LC_ALL", c.lcAll),
            lcMessages("LC_MESSAGES", c.lcMessages), lang("LANG", c.lang);
        EXPECT_EQ(Locale::preferredLanguages(), c.languages);
        EXPECT_EQ(Locale::countryCode(), c.country);
    }
}

TEST(LocaleTest, CountryNames)
{
    ScopedEnvironment lcAll("LC_ALL", std::nullopt), lcMessages("LC_MESSAGES", std::nullopt),
        lang("LANG", "fr_FR.UTF-8");
    EXPECT_EQ(Locale::countryName(), "France");
    EXPECT_EQ(Locale::countryNameForCode("AX"), "Åland Islands");
    EXPECT_EQ(Locale::countryNameForCode("ZW"), "Zimbabwe");
    EXPECT_EQ(Locale::countryNameForCode("AD"), "Andorra");
    EXPECT_EQ(Locale::countryNameForCode("QQ"), "");
    EXPECT_EQ(Locale::countryNameForCode(""), "");
}
