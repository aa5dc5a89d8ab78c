#include "KestrovaViewController/EffectFavourites.h"

#include "FakeEffects.h"
#include "support/TestHome.h"
#include "uikit/UITestUtil.h"

#include "PostProcess/PostProcessCatalogue.h"

#include "foundation/FileManager.h"
#include "foundation/UserDefaults.h"
#include "graphics/ImageCodec.h"
#include "uikit/Button.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace {

// The catalogue with the favourites unit as its owner, as the main screen builds it.
struct OwnedCatalogue {
    std::unique_ptr<EffectFavourites> favourites = std::make_unique<EffectFavourites>();
    PostProcessCatalogue catalogue = PostProcessCatalogue::build(favourites.get()).value();

    OwnedCatalogue() { favourites->setEffects(catalogue.effects()); }
    PostProcess& named(std::string_view name) const { return *catalogue.effectNamed(name); }
};

fnd::UserDefaults& defaults() { return fnd::UserDefaults::standard(); }

// Drops the in-memory defaults as a killed process would; what was
// synchronized is read back from disk.
void restart() { fnd::UserDefaults::resetStandardForTesting(); }

}  // namespace

TEST(EffectFavourites, TheKeyIsTheNameWithBlanksAsUnderscoresAndFav)
{
    OwnedCatalogue owned;
    EXPECT_EQ(owned.named("Vignette White 1").favoriteKey(), "Vignette_White_1_fav");
    EXPECT_EQ(owned.named("Invert Image").favoriteKey(), "Invert_Image_fav");
}

TEST(EffectFavourites, FlagsSurviveARestartAndAResetLeavesEveryKeyHoldingNo)
{
    {
        OwnedCatalogue owned;
        owned.named("Invert Image").set_fav(true);
        owned.named("Explosion").set_fav(true);
        owned.favourites->save_favorites();
    }
    restart();
    {
        OwnedCatalogue owned;
        owned.favourites->load_favorites();
        for (const auto& effect : owned.catalogue.effects())
            EXPECT_EQ(effect->favorite(), effect->get_name() == "Invert Image" || effect->get_name() == "Explosion")
                << effect->get_name();

        owned.favourites->resetFavorits();
        for (const auto& effect : owned.catalogue.effects())
            EXPECT_FALSE(effect->favorite()) << effect->get_name();
    }
    restart();
    OwnedCatalogue owned;
    for (const auto& effect : owned.catalogue.effects()) {
        const fnd::Value stored = defaults().objectForKey(effect->favoriteKey());
        EXPECT_TRUE(stored.isBool() && !stored.boolValue()) << effect->favoriteKey() << " stays, holding NO";
    }
    EXPECT_TRUE(defaults().objectForKey("Invert_Image_fav").isBool());
}

TEST(EffectFavourites, TheButtonFlipsTheSelectedEffectStoresEachFlipAndShowsItsStar)
{
    // A test bundle with the two stars.
    const std::string bundle = testing_support::makeTempFolder("stars");
    for (auto [name, colour] : {std::pair{kFavouriteOnImageName, 0xFFFFD700u}, {kFavouriteOffImageName, 0xFF808080u}})
        ASSERT_TRUE(fnd::FileManager::writeFileAtomically(
            bundle + "/" + std::string(name), gfx::encodePNG(*ui_test::solidImage(4, 4, colour)->bitmap()).value()));
    setenv("KESTROVA_RESOURCES", bundle.c_str(), 1);
    gfx::Image::clearNamedCache();

    OwnedCatalogue owned;
    PostProcess& selected = owned.named("Invert Image");
    ui::Button m_btn_add_to_fav;
    const gfx::ImageRef on = gfx::Image::named(kFavouriteOnImageName);
    const gfx::ImageRef off = gfx::Image::named(kFavouriteOffImageName);
    ASSERT_TRUE(on && off);

    EffectFavourites::on_btn_add_to_fav(&selected, m_btn_add_to_fav);
    EXPECT_TRUE(selected.favorite());
    EXPECT_EQ(m_btn_add_to_fav.imageForState(ui::ControlStateNormal), on);
    restart();
    EXPECT_TRUE(defaults().boolForKey("Invert_Image_fav")) << "stored and synchronized at once";

    EffectFavourites::on_btn_add_to_fav(&selected, m_btn_add_to_fav);
    EXPECT_FALSE(selected.favorite());
    EXPECT_EQ(m_btn_add_to_fav.imageForState(ui::ControlStateNormal), off);
    restart();
    const fnd::Value stored = defaults().objectForKey("Invert_Image_fav");
    EXPECT_TRUE(stored.isBool() && !stored.boolValue());

    EffectFavourites::on_btn_add_to_fav(nullptr, m_btn_add_to_fav);
    EXPECT_EQ(m_btn_add_to_fav.imageForState(ui::ControlStateNormal), off) << "no selected effect, no change";
    setenv("KESTROVA_RESOURCES", "", 1);
    gfx::Image::clearNamedCache();
}

TEST(EffectFavourites, ResetParametrsRemovesEveryStoredValueAndRestoresTheDefaults)
{
    OwnedCatalogue owned;
    size_t withParameters = 0;
    for (const auto& effect : owned.catalogue.effects()) {
        PostProcessParameter* p1 = effect->param_1();
        if (!p1)
            continue;
        ++withParameters;
        defaults().setFloat(p1->max_value(), effect->parameterKey(1));
        if (PostProcessParameter* p2 = effect->param_2())
            defaults().setFloat(p2->max_value(), effect->parameterKey(2));
        defaults().setInteger(kPostProcessSavedParametersVersion, effect->parameterVersionKey());
        effect->loadParametrs();
    }
    ASSERT_GT(withParameters, 100u);

    owned.favourites->resetParametrs();
    for (const auto& effect : owned.catalogue.effects()) {
        if (!effect->param_1())
            continue;
        EXPECT_TRUE(defaults().objectForKey(effect->parameterKey(1)).isNull()) << effect->get_name();
        EXPECT_TRUE(defaults().objectForKey(effect->parameterVersionKey()).isNull()) << effect->get_name();
        EXPECT_EQ(effect->param_1()->value(), effect->param_1()->default_value()) << effect->get_name();
        if (PostProcessParameter* p2 = effect->param_2()) {
            EXPECT_TRUE(defaults().objectForKey(effect->parameterKey(2)).isNull()) << effect->get_name();
            EXPECT_EQ(p2->value(), p2->default_value()) << effect->get_name();
        }
    }
}

TEST(EffectFavourites, TmpProcessReachesEveryEffectOnce)
{
    EffectFavourites favourites;
    const auto pp = kvc_test::fakeCatalogue({{"A", "Art"}, {"B", "Art"}, {"C", "Blur"}}, &favourites);
    favourites.setEffects(pp);
    favourites.do_tmp_process();
    for (const auto& effect : pp)
        EXPECT_EQ(static_cast<kvc_test::FakeEffect&>(*effect).tmpProcessCalls, 1) << effect->get_name();
}
