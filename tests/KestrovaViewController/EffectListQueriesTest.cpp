#include "KestrovaViewController/EffectListQueries.h"

#include "FakeEffects.h"

#include "PostProcess/PostProcessCatalogue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using kvc_test::fakeCatalogue;
using Effects = EffectListQueries::Effects;

namespace {

std::vector<std::string> namesOf(const Effects& effects)
{
    std::vector<std::string> names;
    for (const auto& effect : effects)
        names.push_back(effect->get_name());
    return names;
}

class EffectListQueriesTest : public testing::Test {
protected:
    void SetUp() override { kvc_test::resetHideAndOrder(); }
    void TearDown() override { kvc_test::resetHideAndOrder(); }
};

}  // namespace

TEST_F(EffectListQueriesTest, FavouritesComeByWeightWithoutHiddenOnesWhichStillCount)
{
    Effects pp = fakeCatalogue({{"Three", "Art"},
                                {"One", "Art"},
                                {"Plain", "Blur"},
                                {"Two", "Blur"},
                                {"Hidden By User", "Art"},
                                {"Reserved", std::string(kHiddenEffectCategory)},
                                {"Tied A", "Art"},
                                {"Tied B", "Art"}});
    for (size_t k : {0u, 1u, 3u, 4u, 5u, 6u, 7u})
        pp[k]->set_fav(true);
    pp[0]->setWeight(30);
    pp[1]->setWeight(10);
    pp[3]->setWeight(20);
    pp[4]->setHidden(true);
    pp[5]->setWeight(1);
    pp[6]->setWeight(40);
    pp[7]->setWeight(40);
    const EffectListQueries queries(pp);

    EXPECT_EQ(namesOf(queries.get_pp_only_favorites(true)),
              (std::vector<std::string>{"One", "Two", "Three", "Tied A", "Tied B"}))
        << "a hidden favourite and the reserved category are left out; equal weights keep catalogue order";
    EXPECT_EQ(queries.get_num_fav_filters(), 7u) << "hidden favourites count";
    EXPECT_EQ(namesOf(queries.get_pp_only_favorites(false)),
              (std::vector<std::string>{"Three", "One", "Plain", "Two", "Tied A", "Tied B"}))
        << "every visible effect, in catalogue order";

    pp[7]->setWeight(35);
    EXPECT_EQ(namesOf(queries.get_pp_only_favorites(true)),
              (std::vector<std::string>{"One", "Two", "Three", "Tied B", "Tied A"}));
}

TEST_F(EffectListQueriesTest, TheOrdersAreStrictWeakOrdersSoSortingRepeatedElementsIsSafe)
{
    // Many equal elements, the same object several times: with an order that
    // answered "before" for equal elements the sort would run off the range
    // (AddressSanitizer reports it).
    Effects pp = fakeCatalogue(std::vector<kvc_test::FakeRow>(12, {"E", "Art"}));
    for (size_t k = 0; k < pp.size(); ++k) {
        pp[k]->setWeight(unsigned(k % 3));  // same name: one store entry, the last write wins
        pp[k]->setWeightInCategory(7);
    }
    Effects repeated;
    for (int round = 0; round < 6; ++round)
        for (size_t k = pp.size(); k-- > 0;)
            repeated.push_back(pp[k]);

    using Order = bool (*)(const std::shared_ptr<PostProcess>&, const std::shared_ptr<PostProcess>&);
    for (Order order : {Order(EffectListQueries::indexCompare), Order(EffectListQueries::weightCompare),
                        Order(EffectListQueries::categoriesWeightCompare)}) {
        Effects sorted = repeated;
        std::sort(sorted.begin(), sorted.end(), order);
        for (const auto& effect : pp)
            EXPECT_FALSE(order(effect, effect)) << "an element never sorts before itself";
        ASSERT_EQ(sorted.size(), repeated.size());
        for (size_t i = 0; i < sorted.size(); ++i)
            EXPECT_EQ(sorted[i]->get_index(), int(i / 6)) << "all weights are equal here, so the index decides";
    }

    // Weights decide before the index, compared unsigned.
    Effects two = fakeCatalogue({{"Early", "Art"}, {"Late", "Art"}});
    two[0]->setWeight(4000000000u);
    two[1]->setWeight(1);
    EXPECT_TRUE(EffectListQueries::weightCompare(two[1], two[0]));
    EXPECT_FALSE(EffectListQueries::weightCompare(two[0], two[1]));
}

TEST_F(EffectListQueriesTest, CategoriesAreListedOnceWithoutHiddenByLocalizedOrder)
{
    const Effects pp = fakeCatalogue({{"B1", "Banana"},
                                      {"A1", "apple"},
                                      {"R1", "Art"},
                                      {"R2", "art"},
                                      {"X1", std::string(kHiddenEffectCategory)},
                                      {"G1", "Ghost"},
                                      {"G2", "Ghost"},
                                      {"B2", "Banana"}});
    pp[5]->setHidden(true);
    pp[6]->setHidden(true);
    const EffectListQueries queries(pp);

    EXPECT_EQ(queries.get_categories_names(), (std::vector<std::string>{"apple", "Art", "art", "Banana", "Ghost"}));
    EXPECT_TRUE(queries.get_filters_for_category("Ghost").empty()) << "listed, but all its effects are hidden";
    EXPECT_EQ(namesOf(queries.get_filters_for_category("art")), (std::vector<std::string>{"R2"}))
        << "the category's name is compared exactly";
    EXPECT_TRUE(queries.get_filters_for_category(kHiddenEffectCategory).empty());
    EXPECT_TRUE(queries.get_filters_for_category("Nothing").empty());
}

TEST_F(EffectListQueriesTest, ACategoryIsOrderedByWeightInItThenByIndex)
{
    const Effects pp =
        fakeCatalogue({{"First", "Art"}, {"Other", "Blur"}, {"Second", "Art"}, {"Third", "Art"}, {"Gone", "Art"}});
    pp[4]->setHidden(true);
    const EffectListQueries queries(pp);
    EXPECT_EQ(namesOf(queries.get_filters_for_category("Art")), (std::vector<std::string>{"First", "Second", "Third"}));

    pp[0]->setWeightInCategory(5);
    pp[2]->setWeightInCategory(5);
    pp[3]->setWeightInCategory(2);
    EXPECT_EQ(namesOf(queries.get_filters_for_category("Art")), (std::vector<std::string>{"Third", "First", "Second"}));
}

TEST_F(EffectListQueriesTest, AnEffectIsFoundByTheNameAfterTheFirstPoint)
{
    auto catalogue = PostProcessCatalogue::build(nullptr);
    ASSERT_TRUE(catalogue) << catalogue.error().localizedDescription();
    const EffectListQueries queries(catalogue->effects());
    ASSERT_EQ(catalogue->effects()[59]->get_name(), "Invert Image");

    struct Case {
        const char* name;
        int index;  // -1: nothing
    };
    for (const Case& c :
         {Case{"12.Invert Image", 59}, Case{"Foo.Invert Image", 59}, Case{"Invert Image", 59}, Case{"2.Explosion", 65},
          Case{"invert image", -1}, Case{"Invert Image.Foo", -1}, Case{".", -1}, Case{"", -1}}) {
        auto found = queries.get_pp_with_name(c.name);
        if (c.index < 0)
            EXPECT_EQ(found, nullptr) << c.name;
        else
            EXPECT_EQ(found.get(), catalogue->effects()[size_t(c.index)].get()) << c.name;
    }
}

TEST_F(EffectListQueriesTest, TheRealCatalogueListsItsCategoriesAndEffects)
{
    auto catalogue = PostProcessCatalogue::build(nullptr);
    ASSERT_TRUE(catalogue) << catalogue.error().localizedDescription();
    const EffectListQueries queries(catalogue->effects());

    const std::vector<std::string> names = queries.get_categories_names();
    std::vector<std::string> expected = PostProcessCatalogue::categories();
    std::erase(expected, std::string(kHiddenEffectCategory));
    EXPECT_TRUE(std::is_permutation(names.begin(), names.end(), expected.begin(), expected.end()));

    const Effects fantasy = queries.get_filters_for_category("Color Fantasy");
    EXPECT_NE(std::find(fantasy.begin(), fantasy.end(), catalogue->effects()[59]), fantasy.end());
    EXPECT_TRUE(std::is_sorted(fantasy.begin(), fantasy.end(), EffectListQueries::indexCompare));
    const Effects all = queries.get_pp_only_favorites(false);
    EXPECT_TRUE(std::is_sorted(all.begin(), all.end(), EffectListQueries::indexCompare));
    EXPECT_TRUE(queries.get_pp_only_favorites(true).empty());
}
