// Every catalogue entry's parameters (and the adjust filter's), read from
// the class's table, against the published list in
// tests/fixtures/catalogue/parameters.txt: names, ranges and defaults are
// stored keys and slider settings, so none may change unnoticed.
//
// To rewrite the list after a deliberate change, run
//   KESTROVA_UPDATE_PARAMETERS=1 test_effects --gtest_filter='CatalogueParameters*'
// with KESTROVA_FIXTURES pointing at the source tree's tests/fixtures (ctest
// sets it), and commit the file with the change.

#include "PostProcess/PostProcessCatalogue.h"
#include "PostProcess/PostProcesses/PP_SuperFilter.h"

#include "support/TestHome.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

std::string listPath() { return testing_support::fixturePath("catalogue/parameters.txt"); }

// The shortest text that reads back as the same float.
std::string exact(float v)
{
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, v).ptr;
    return std::string(text, end);
}

// "name<TAB>min<TAB>max<TAB>default".
std::string describe(const PostProcessParameterDefinition& p)
{
    return std::string(p.name) + "\t" + exact(p.min_value) + "\t" + exact(p.max_value) + "\t" + exact(p.default_value);
}

// The parameter the effect made from `definition` has its name, range and default,
// and the value is the default; null for an absent one.
::testing::AssertionResult madeFrom(const PostProcessParameter* made, const PostProcessParameterDefinition& definition)
{
    if (!definition.exists())
        return made ? ::testing::AssertionFailure() << "made " << made->name() << " without a table entry"
                    : ::testing::AssertionSuccess();
    if (!made)
        return ::testing::AssertionFailure() << "no parameter for " << definition.name;
    if (made->name() != definition.name || made->min_value() != definition.min_value ||
        made->max_value() != definition.max_value || made->default_value() != definition.default_value ||
        made->value() != definition.default_value)
        return ::testing::AssertionFailure()
            << made->name() << " differs from its table entry " << describe(definition);
    return ::testing::AssertionSuccess();
}

// One line per entry: its name, then each parameter of its table.
std::vector<std::string> actualList()
{
    std::vector<std::string> lines;
    const auto& rows = PostProcessCatalogue::rows();
    for (size_t k = 0; k < rows.size(); ++k) {
        auto made = PostProcessCatalogue::makeEffect(rows[k], nullptr, int(k));
        if (!made.ok()) {
            ADD_FAILURE() << made.error().localizedDescription();
            continue;
        }
        PostProcess& effect = *made.value();
        const PostProcessParameterTable table = effect.parameter_table();
        EXPECT_TRUE(madeFrom(effect.param_1(), table.first)) << effect.get_name();
        EXPECT_TRUE(madeFrom(effect.param_2(), table.second)) << effect.get_name();
        EXPECT_TRUE(table.first.exists() || !table.second.exists())
            << effect.get_name() << ": a second without a first";
        std::string line = effect.get_name();
        for (const PostProcessParameterDefinition& definition : {table.first, table.second})
            if (definition.exists())
                line += "\t" + describe(definition);
        lines.push_back(line);
    }
    const auto adjust = PostProcessCatalogue::makeSuperFilter();
    std::string line = adjust->get_name();
    for (size_t i = 0; i < PP_SuperFilter::Count; ++i) {
        EXPECT_TRUE(madeFrom(adjust->params()[i], PP_SuperFilter::kParameters[i]));
        line += "\t" + describe(PP_SuperFilter::kParameters[i]);
    }
    lines.push_back(line);
    return lines;
}

std::vector<std::string> readList(const std::string& path)
{
    std::vector<std::string> lines;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line))
        if (!line.empty() && line[0] != '#')
            lines.push_back(line);
    return lines;
}

TEST(CatalogueParameters, EveryEntryHasThePublishedNamesRangesAndDefaults)
{
    const std::vector<std::string> actual = actualList();
    if (std::getenv("KESTROVA_UPDATE_PARAMETERS")) {
        std::ofstream out(listPath());
        out << "# The parameters of every catalogue entry, then the adjust filter's.\n"
               "# Written by CatalogueParametersTest with KESTROVA_UPDATE_PARAMETERS=1; see that test.\n"
               "# entry\t(parameter\tmin\tmax\tdefault)...\n";
        for (const std::string& line : actual)
            out << line << '\n';
        ASSERT_TRUE(out.good()) << "could not write " << listPath();
        GTEST_SKIP() << "rewrote " << listPath();
    }
    const std::vector<std::string> expected = readList(listPath());
    ASSERT_FALSE(expected.empty()) << "no list at " << listPath();
    // Entry by entry first, so that a new or a lost entry shows where.
    for (size_t k = 0; k < std::min(actual.size(), expected.size()); ++k)
        EXPECT_EQ(actual[k], expected[k]) << "entry " << k;
    EXPECT_EQ(actual.size(), expected.size())
        << listPath() << " lists " << expected.size() << " entries and the catalogue has " << actual.size()
        << " (with the adjust filter); after a deliberate change rewrite it with KESTROVA_UPDATE_PARAMETERS=1";
}

}  // namespace
