#include "PostProcess/PostProcess.h"
#include "Select-PP-Categories-Presets/SortHidePostProcessSupportManager.h"

#include "foundation/FileManager.h"
#include "foundation/Paths.h"
#include "foundation/UserDefaults.h"
#include "graphics/ImageCodec.h"

#include "support/LogCapture.h"
#include "support/TestHome.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <optional>
#include <vector>

using testing_support::LogCapture;

namespace {

// An effect with the given name and up to two parameters, declared as the
// effect classes declare theirs.
class NamedEffect : public PostProcess {
public:
    NamedEffect(std::string name, int parameters, PostProcessOwner* owner = nullptr)
        : PostProcess(owner, 0), name_(std::move(name)), parameters_(parameters)
    {
    }
    std::string get_name() const override { return name_; }
    PostProcessParameterTable parameter_table() const override
    {
        static constexpr PostProcessParameterDefinition kAmount{"Amount", 0.05f, 1.0f, 0.5f};
        static constexpr PostProcessParameterDefinition kContrast{"Contrast", -1.0f, 3.0f, 1.0f};
        return {parameters_ >= 1 ? kAmount : PostProcessParameterDefinition{},
                parameters_ >= 2 ? kContrast : PostProcessParameterDefinition{}};
    }

private:
    std::string name_;
    int parameters_;
};

class FavouriteOwner : public PostProcessOwner {
public:
    void save_favorite(PostProcess* effect) override { saved.push_back(effect->favorite()); }
    std::vector<bool> saved;
};

fnd::UserDefaults& defaults() { return fnd::UserDefaults::standard(); }

// The value as a fresh process would read it from disk.
fnd::Value storedOnDisk(const std::string& key)
{
    fnd::UserDefaults fresh(defaults().filePath());
    return fresh.objectForKey(key);
}

}  // namespace

TEST(PostProcessParameter, ReportsItsDefaultUntilSetAndNeverClampsASetValue)
{
    PostProcessParameter p("Amount", 0.05f, 1.0f, 0.5f);
    EXPECT_EQ(p.name(), "Amount");
    EXPECT_EQ(p.min_value(), 0.05f);
    EXPECT_EQ(p.max_value(), 1.0f);
    EXPECT_EQ(p.value(), 0.5f);
    EXPECT_FALSE(p.isChanged());
    p.setValue(0.5f);
    EXPECT_EQ(p.value(), 0.5f);
    EXPECT_TRUE(p.isChanged());
    p.setValue(7.0f);  // sliders stay in range; effects may be driven past it
    EXPECT_EQ(p.value(), 7.0f);
    p.setName("Radius");
    EXPECT_EQ(p.name(), "Radius");
}

TEST(PostProcessParameter, InvertedValueMirrorsWithinTheRange)
{
    PostProcessParameter p("Blur", 0.05f, 1.0f, 0.05f);
    EXPECT_FLOAT_EQ(p.get_inverted_value(), 1.0f);
    p.setValue(1.0f);
    EXPECT_FLOAT_EQ(p.get_inverted_value(), 0.05f);
    p.setValue(0.3f);
    EXPECT_FLOAT_EQ(p.get_inverted_value(), 0.75f);
}

TEST(PostProcessParameter, ClampingEntryPointKeepsUntrustedValuesInRange)
{
    struct Case {
        float in, out;
    } cases[] = {{-5.0f, -1.0f},        {10.0f, 3.0f},    {2.5f, 2.5f},      {-1.0f, -1.0f},
                 {std::nanf(""), 1.0f}, {INFINITY, 3.0f}, {-INFINITY, -1.0f}};
    for (const Case& c : cases) {
        PostProcessParameter p("Contrast", -1.0f, 3.0f, 1.0f);
        p.setValueClamped(c.in);
        EXPECT_EQ(p.value(), c.out) << c.in;
        EXPECT_TRUE(p.isChanged());
    }
}

TEST(PostProcessSavedValues, KeysAndThumbnailNamesReplaceBlanks)
{
    NamedEffect effect("Vignette White 1", 2);
    EXPECT_EQ(effect.parameterKey(1), "Vignette_White_1PostProcessParam_1");
    EXPECT_EQ(effect.parameterKey(2), "Vignette_White_1PostProcessParam_2");
    EXPECT_EQ(effect.get_preview_image_file_name(), "Vignette_White_1");
    EXPECT_EQ(NamedEffect("", 1).get_preview_image_file_name(), "");
    EXPECT_EQ(PostProcess(nullptr, 0).get_name(), "Noname");
    EXPECT_EQ(PostProcess(nullptr, 0).get_categorie(), "Uncategorized");
}

TEST(PostProcessSavedValues, SaveWritesBothKeysAndSynchronizes)
{
    NamedEffect effect("Atlantic Beach", 2);
    effect.param_1()->setValue(0.25f);
    effect.param_2()->setValue(2.0f);
    effect.saveParametrs();
    EXPECT_FLOAT_EQ(storedOnDisk("Atlantic_BeachPostProcessParam_1").floatValue(), 0.25f);
    EXPECT_FLOAT_EQ(storedOnDisk("Atlantic_BeachPostProcessParam_2").floatValue(), 2.0f);
}

TEST(PostProcessSavedValues, OneParameterEffectSavesAndResetsOnlyItsFirstKey)
{
    const std::string k1 = "Solo_OnePostProcessParam_1";
    const std::string k2 = "Solo_OnePostProcessParam_2";
    defaults().setFloat(9.0f, k2);  // someone else's key of the same shape stays
    NamedEffect effect("Solo One", 1);
    effect.param_1()->setValue(0.75f);
    effect.saveParametrs();
    EXPECT_FLOAT_EQ(storedOnDisk(k1).floatValue(), 0.75f);
    EXPECT_FLOAT_EQ(defaults().floatForKey(k2), 9.0f);

    effect.resetParametrs();
    EXPECT_TRUE(defaults().objectForKey(k1).isNull());
    EXPECT_FALSE(defaults().objectForKey(k2).isNull());
    EXPECT_EQ(effect.param_1()->value(), 0.5f);
    EXPECT_TRUE(effect.param_1()->isChanged());
}

TEST(PostProcessSavedValues, ResetRestoresDefaultsOfBothParameters)
{
    NamedEffect effect("Reset Two", 2);
    effect.param_1()->setValue(0.9f);
    effect.param_2()->setValue(-0.5f);
    effect.saveParametrs();
    effect.resetParametrs();
    EXPECT_EQ(effect.param_1()->value(), 0.5f);
    EXPECT_EQ(effect.param_2()->value(), 1.0f);
    EXPECT_TRUE(defaults().objectForKey("Reset_TwoPostProcessParam_1").isNull());
    EXPECT_TRUE(defaults().objectForKey("Reset_TwoPostProcessParam_2").isNull());
}

TEST(PostProcessSavedValues, LoadedOnlyAtTheFirstPreviewAndClampedIntoRange)
{
    defaults().setFloat(0.2f, "Load_OncePostProcessParam_1");
    defaults().setFloat(40.0f, "Load_OncePostProcessParam_2");  // out of range, e.g. a damaged file
    NamedEffect effect("Load Once", 2);
    EXPECT_EQ(effect.param_1()->value(), 0.5f);  // nothing read before the preview
    effect.on_preview_entered();
    EXPECT_TRUE(effect.parametersLoaded());
    EXPECT_FLOAT_EQ(effect.param_1()->value(), 0.2f);
    EXPECT_FLOAT_EQ(effect.param_2()->value(), 3.0f);

    defaults().setFloat(0.9f, "Load_OncePostProcessParam_1");
    effect.on_preview_entered();
    EXPECT_FLOAT_EQ(effect.param_1()->value(), 0.2f);
}

TEST(PostProcessSavedValues, AbsentKeysAndMissingParametersChangeNothing)
{
    NamedEffect effect("Never Saved", 2);
    effect.loadParametrs();
    EXPECT_FALSE(effect.param_1()->isChanged());
    EXPECT_FALSE(effect.param_2()->isChanged());

    NamedEffect plain("No Params", 0);
    const auto before = defaults().dictionaryRepresentation();
    plain.saveParametrs();
    plain.resetParametrs();
    plain.loadParametrs();
    EXPECT_EQ(defaults().dictionaryRepresentation(), before);
    EXPECT_EQ(plain.param_1(), nullptr);
}

// An effect whose first value was once saved in percent: its migration
// brings such values to today's 0..1, and records every call.
class PercentOnceEffect : public NamedEffect {
public:
    explicit PercentOnceEffect(std::string name) : NamedEffect(std::move(name), 2) {}
    mutable std::vector<int> migratedFrom;

protected:
    void migrateSavedParameters(int savedVersion, std::optional<float>& value1,
                                std::optional<float>& /*value2*/) const override
    {
        migratedFrom.push_back(savedVersion);
        if (savedVersion == 0 && value1)
            *value1 /= 100.0f;
    }
};

TEST(PostProcessSavedValues, ValuesWithoutAVersionLoadThroughTheMigration)
{
    // Written by a build before the format had a version: no version key.
    defaults().setFloat(20.0f, "Old_PercentPostProcessParam_1");
    defaults().setFloat(2.5f, "Old_PercentPostProcessParam_2");
    PercentOnceEffect old("Old Percent");
    old.loadParametrs();
    EXPECT_EQ(old.migratedFrom, (std::vector<int>{0}));
    EXPECT_FLOAT_EQ(old.param_1()->value(), 0.2f);  // migrated before clamping, not clamped to 1
    EXPECT_FLOAT_EQ(old.param_2()->value(), 2.5f);

    // The base effect reads unversioned values as they are.
    defaults().setFloat(0.3f, "Old_PlainPostProcessParam_1");
    NamedEffect plain("Old Plain", 1);
    plain.loadParametrs();
    EXPECT_FLOAT_EQ(plain.param_1()->value(), 0.3f);
}

TEST(PostProcessSavedValues, SavedValuesCarryTheVersionAndNeedNoMigration)
{
    PercentOnceEffect effect("Versioned");
    EXPECT_EQ(effect.parameterVersionKey(), "VersionedPostProcessParamVersion");
    effect.param_1()->setValue(0.4f);
    effect.saveParametrs();
    EXPECT_EQ(storedOnDisk("VersionedPostProcessParamVersion").integerValue(), kPostProcessSavedParametersVersion);

    PercentOnceEffect reread("Versioned");
    reread.loadParametrs();
    EXPECT_TRUE(reread.migratedFrom.empty());
    EXPECT_FLOAT_EQ(reread.param_1()->value(), 0.4f);

    // A newer build's format is read as it is, and said so.
    defaults().setInteger(kPostProcessSavedParametersVersion + 1, "VersionedPostProcessParamVersion");
    std::vector<std::string> lines;
    auto old = fnd::setLogHook([&](const std::string& line) { lines.push_back(line); });
    PercentOnceEffect newer("Versioned");
    newer.loadParametrs();
    fnd::setLogHook(old);
    EXPECT_TRUE(newer.migratedFrom.empty());
    EXPECT_FLOAT_EQ(newer.param_1()->value(), 0.4f);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("Versioned: parameters saved in format 2, newer than 1"), std::string::npos) << lines[0];

    // Nothing saved: no migration is asked for; a reset removes the version too.
    PercentOnceEffect never("Never Versioned");
    never.loadParametrs();
    EXPECT_TRUE(never.migratedFrom.empty());
    effect.resetParametrs();
    EXPECT_TRUE(defaults().objectForKey("VersionedPostProcessParamVersion").isNull());
}

TEST(PostProcessThumbnail, ReadsTheJpegResourceAndLogsAMissingOne)
{
    const std::string folder = testing_support::makeTempFolder("res");
    setenv("KESTROVA_RESOURCES", folder.c_str(), 1);
    std::vector<uint8_t> pixels(4 * 3 * 4, 255);
    auto bitmap = gfx::Bitmap::create(4, 3, gfx::AlphaInfo::PremultipliedFirst, pixels).value();
    ASSERT_TRUE(fnd::FileManager::writeFileAtomically(
        fnd::Paths::appendingPathComponent(folder, "Vignette_White_1.jpg"), gfx::encodeJPEG(*bitmap, 0.9f).value()));
    // A PNG of the same name is not a thumbnail.
    ASSERT_TRUE(fnd::FileManager::writeFileAtomically(fnd::Paths::appendingPathComponent(folder, "Only_Png.png"),
                                                      gfx::encodePNG(*bitmap).value()));

    NamedEffect effect("Vignette White 1", 1);
    const gfx::ImageRef thumbnail = effect.get_preview_image();
    ASSERT_TRUE(thumbnail);
    EXPECT_EQ(thumbnail->pixelWidth(), 4);

    LogCapture log;
    EXPECT_FALSE(NamedEffect("Only Png", 1).get_preview_image());
    const std::vector<std::string> lines = log.stop();
    setenv("KESTROVA_RESOURCES", "", 1);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("no preview: Only_Png.jpg"), std::string::npos) << lines[0];
}

TEST(PostProcessThumbnail, CustomPreviewFileOverridesTheName)
{
    class Framed : public NamedEffect {
    public:
        Framed() : NamedEffect("Frame 1", 0) {}
        bool has_custom_preview_file() const override { return true; }
        std::string custom_preview_file() const override { return "frame_thumb"; }
    };
    LogCapture log;
    EXPECT_FALSE(Framed().get_preview_image());
    const std::vector<std::string> lines = log.stop();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("no preview: frame_thumb.jpg"), std::string::npos);
}

TEST(PostProcessFavourite, AddToFavouritesFlipsAndAsksTheOwnerToSave)
{
    FavouriteOwner owner;
    NamedEffect effect("Fav", 0, &owner);
    effect.on_add_to_fav();
    effect.on_add_to_fav();
    EXPECT_FALSE(effect.favorite());
    EXPECT_EQ(owner.saved, (std::vector<bool>{true, false}));
    effect.set_fav(true);  // loading favourites does not save
    EXPECT_TRUE(effect.favorite());
    EXPECT_EQ(owner.saved.size(), 2u);
    NamedEffect orphan("Orphan", 0);
    orphan.on_add_to_fav();  // no owner: only the flag
    EXPECT_TRUE(orphan.favorite());
}

TEST(PostProcessHideAndOrder, EffectAccessorsForwardTheirNameToTheSharedStore)
{
    auto& store = SortHidePostProcessSupportManager::sharedSortHidePostProcessSupportManager();
    NamedEffect effect("Forwarded Effect", 0);
    EXPECT_FALSE(effect.isHidden());
    effect.setHidden(true);
    effect.setWeightInCategory(4);
    effect.setWeight(9);
    EXPECT_TRUE(store.isHiddenForPPName("Forwarded Effect"));
    EXPECT_EQ(store.weightInCategoryForPPName("Forwarded Effect"), 4u);
    EXPECT_EQ(store.weightForPPName("Forwarded Effect"), 9u);
    EXPECT_TRUE(effect.isHidden());
    EXPECT_EQ(effect.weightInCategory(), 4u);
    EXPECT_EQ(effect.weight(), 9u);
    store.resetToDefaults();
    EXPECT_FALSE(effect.isHidden());
}
