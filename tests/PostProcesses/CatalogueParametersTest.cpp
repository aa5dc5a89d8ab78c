// Every catalogue entry's parameters (and the adjust filter's), read from
// the effect, against the published list in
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
std::string describe(const PostProcessParameter& p)
{
    return p.name() + "\t" + exact(p.min_value()) + "\t" + exact(p.max_value()) + "\t" + exact(p.default_value());
}

// One line per entry: its name, then each parameter it has.
std::string describe(const std::string& name, const std::vector<const PostProcessParameter*>& params)
{
    std::string line = name;
    for (const PostProcessParameter* p : params)
        line += "\t" + describe(*p);
    return line;
}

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
        std::vector<const PostProcessParameter*> params;
        for (const PostProcessParameter* p : {effect.param_1(), effect.param_2()})
            if (p)
                params.push_back(p);
        lines.push_back(describe(effect.get_name(), params));
    }
    const auto adjust = PostProcessCatalogue::makeSuperFilter();
    lines.push_back(describe(adjust->get_name(), {adjust->params().begin(), adjust->params().end()}));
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
    ASSERT_EQ(expected.size(), PostProcessCatalogue::kCount + 1) << "no list at " << listPath();
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t k = 0; k < actual.size(); ++k)
        EXPECT_EQ(actual[k], expected[k]) << "entry " << k;
}

}  // namespace
