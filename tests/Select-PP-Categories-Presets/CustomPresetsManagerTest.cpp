#include "Select-PP-Categories-Presets/CustomPresetsManager.h"

#include "PresetsTestSupport.h"
#include "support/LogCapture.h"
#include "support/ScopedFileHooks.h"
#include "uikit/UITestUtil.h"

#include "PostProcess/PostProcessCatalogue.h"

#include "foundation/FileManager.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using presets_test::entryNamed;
using presets_test::libraryFile;
using presets_test::libraryListing;

namespace {

class CustomPresetsManagerTest : public presets_test::PresetsTest {
protected:
    PostProcessCatalogue catalogue = PostProcessCatalogue::build(nullptr).value();

    PostProcess& effect(std::string_view name) const { return *catalogue.effectNamed(name); }
    // An effect with a first parameter only and no centre.
    PostProcess& oneParameterEffect() const
    {
        for (const auto& e : catalogue.effects())
            if (e->param_1() && !e->param_2() && !e->isCenterSupported())
                return *e;
        throw std::logic_error("no effect with one parameter");
    }
    static std::shared_ptr<CustomPreset> preset(std::string_view name, std::vector<std::string> effects = {"Sepia"})
    {
        fnd::Value::Array entries;
        for (const auto& e : effects)
            entries.push_back(entryNamed(e));
        return CustomPreset::initWithPPStackArray(std::move(entries), name);
    }
};

std::vector<std::string> effectNames(const CustomPreset& preset)
{
    std::vector<std::string> names;
    for (const auto& entry : preset.ppStackArray())
        names.push_back(entry[kCustomPresetEffectNameKey].string());
    return names;
}

std::vector<std::string> presetNames(CustomPresetsManager& manager)
{
    std::vector<std::string> names;
    for (const auto& preset : manager.presets())
        names.push_back(*preset->name());
    return names;
}

}  // namespace

TEST_F(CustomPresetsManagerTest, AnEntryHoldsTheParametersAndTheCentreTheEffectHas)
{
    PostProcess& explosion = effect("Explosion");
    explosion.setEffectCenter({0.25f, 0.75f});
    const fnd::Value withCentre = CustomPresetsManager::entryForEffect(explosion);
    EXPECT_EQ(withCentre[kCustomPresetEffectNameKey].string(), "Explosion");
    EXPECT_FLOAT_EQ(withCentre[kCustomPresetCenterEffectXValueKey].floatValue(), 0.25f);
    EXPECT_FLOAT_EQ(withCentre[kCustomPresetCenterEffectYValueKey].floatValue(), 0.75f);

    PostProcess& plain = oneParameterEffect();
    plain.param_1()->setValue(plain.param_1()->min_value());
    const fnd::Value entry = CustomPresetsManager::entryForEffect(plain);
    EXPECT_EQ(entry[kCustomPresetEffectNameKey].string(), plain.get_name());
    EXPECT_FLOAT_EQ(entry[kCustomPresetParam1NumberValueKey].floatValue(), plain.param_1()->min_value());
    EXPECT_EQ(entry.dictionaryValue().size(), 2u) << "no second parameter, no centre keys";
}

TEST_F(CustomPresetsManagerTest, APresetIsMadeOfTheStepsUpToTheLastValidKey)
{
    EXPECT_EQ(manager().createCustomPresetWithName(nullptr), nullptr) << "no history";
    manager().pushEffect(nullptr, 0);  // a new photo
    EXPECT_EQ(manager().createCustomPresetWithName(nullptr), nullptr);

    manager().pushEffect(&effect("Invert Image"), 1);
    manager().pushEffect(&effect("Explosion"), 2);
    manager().pushEffect(&effect("Sepia"), 3);
    manager().setMaxIndexKeyOfUsedEffect(2);  // one step undone
    auto made = manager().createCustomPresetWithName(std::make_shared<const std::string>("Two"));
    ASSERT_TRUE(made);
    EXPECT_EQ(effectNames(*made), (std::vector<std::string>{"Invert Image", "Explosion"}));
    EXPECT_EQ(*made->name(), "Two");
    EXPECT_EQ(manager().presetsCount(), 0u) << "not added to the list";
    EXPECT_EQ(manager().sortedEffectsIdentifiers(), (std::vector<unsigned>{1, 2, 3}));

    manager().setMaxIndexKeyOfUsedEffect(0);
    EXPECT_EQ(manager().createCustomPresetWithName(nullptr), nullptr) << "everything undone";

    manager().pushPreset(preset("Three", {"A", "B", "C"}), 1);
    manager().pushEffect(&effect("Sepia"), 2);
    made = manager().createCustomPresetWithName(nullptr);
    ASSERT_TRUE(made);
    EXPECT_EQ(effectNames(*made), (std::vector<std::string>{"A", "B", "C", "Sepia"}));
    EXPECT_EQ(*made->name(), "Preset 1");

    manager().pushPreset(nullptr, 2);
    EXPECT_EQ(manager().currentPPDictionary().count(2), 0u);
    EXPECT_EQ(manager().maxIndexKeyOfUsedEffect(), 2u);
    EXPECT_EQ(manager().sortedEffectsIdentifiers(), (std::vector<unsigned>{1, 3}));

    manager().resetAllEffects();
    EXPECT_TRUE(manager().sortedEffectsIdentifiers().empty());
    EXPECT_EQ(manager().maxIndexKeyOfUsedEffect(), 0u);
}

TEST_F(CustomPresetsManagerTest, TheHistoryAndTheListComeBackAfterARestart)
{
    manager().pushEffect(&effect("Explosion"), 1);
    manager().pushPreset(preset("Applied", {"A", "B"}), 2);
    manager().pushEffect(&effect("Sepia"), 3);
    manager().setMaxIndexKeyOfUsedEffect(2);
    manager().saveCurrentState();
    auto withPicture = preset("Pictured");
    ASSERT_TRUE(withPicture->setPreviewImage(ui_test::solidImage(6, 6, 0xFF102030)));
    manager().addPreset(preset("First"));
    manager().addPreset(withPicture);
    const fnd::Value explosionEntry = std::get<fnd::Value>(manager().currentPPDictionary().at(1));

    CustomPresetsManager& again = restart();
    EXPECT_EQ(again.maxIndexKeyOfUsedEffect(), 2u);
    ASSERT_EQ(again.sortedEffectsIdentifiers(), (std::vector<unsigned>{1, 2, 3}));
    EXPECT_EQ(std::get<fnd::Value>(again.currentPPDictionary().at(1)), explosionEntry);
    const auto& applied = std::get<std::shared_ptr<CustomPreset>>(again.currentPPDictionary().at(2));
    EXPECT_EQ(*applied->name(), "Applied");
    EXPECT_EQ(effectNames(*applied), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(presetNames(again), (std::vector<std::string>{"First", "Pictured"}));
    EXPECT_EQ(again.presetWithIndex(1)->previewImageName(), withPicture->previewImageName());
    EXPECT_TRUE(again.presetWithIndex(1)->previewImage());

    // A reset is not written: without a push the previous state comes back.
    again.resetAllEffects();
    EXPECT_EQ(restart().sortedEffectsIdentifiers(), (std::vector<unsigned>{1, 2, 3}));
}

TEST_F(CustomPresetsManagerTest, NamesAreGeneratedAndFoundExactly)
{
    manager().addPreset(preset("preset 1"));
    EXPECT_EQ(manager().generateNameForNewPreset(), "Preset 1") << "the comparison is case-sensitive";
    manager().addPreset(preset("Preset 1"));
    manager().addPreset(preset("Preset 3"));
    EXPECT_EQ(manager().generateNameForNewPreset(), "Preset 2");

    EXPECT_EQ(manager().presetWithName("Preset 3"), manager().presetWithIndex(2));
    EXPECT_EQ(manager().presetWithName("PRESET 3"), nullptr);
    EXPECT_EQ(manager().presetWithName("Preset"), nullptr);
    EXPECT_EQ(*manager().presetWithName("preset 1")->name(), "preset 1");
}

TEST_F(CustomPresetsManagerTest, TheListIsChangedOnlyByValidRequestsAndSavedAfterEach)
{
    auto a = preset("A");
    manager().addPreset(a);
    manager().addPreset(a);
    manager().addPreset(nullptr);
    manager().addPreset(preset("B"));
    manager().addPreset(preset("C"));
    EXPECT_EQ(presetNames(manager()), (std::vector<std::string>{"A", "B", "C"})) << "one object is listed once";
    EXPECT_EQ(manager().indexOfPreset(a), 0u);
    EXPECT_EQ(manager().indexOfPreset(preset("A")), CustomPresetsManager::kNotFound);
    EXPECT_EQ(manager().presetWithIndex(3), nullptr);

    ASSERT_TRUE(fnd::FileManager::removeItem(libraryFile(kCustomPresetsFileName)));
    EXPECT_FALSE(manager().movePresetAtIndex(3, 0));
    EXPECT_FALSE(manager().movePresetAtIndex(0, 3));
    EXPECT_FALSE(fnd::FileManager::fileExists(libraryFile(kCustomPresetsFileName))) << "a refused move saves nothing";
    EXPECT_TRUE(manager().movePresetAtIndex(1, 1));
    EXPECT_TRUE(fnd::FileManager::fileExists(libraryFile(kCustomPresetsFileName))) << "an equal move still saves";
    EXPECT_EQ(presetNames(manager()), (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_TRUE(manager().movePresetAtIndex(0, 2));
    EXPECT_EQ(presetNames(manager()), (std::vector<std::string>{"B", "C", "A"}));
    EXPECT_TRUE(manager().movePresetAtIndex(2, 0));
    EXPECT_EQ(presetNames(restart()), (std::vector<std::string>{"A", "B", "C"}));
}

TEST_F(CustomPresetsManagerTest, DeletingAPresetRemovesItsPreviewAndSaves)
{
    auto doomed = preset("Doomed");
    ASSERT_TRUE(doomed->setPreviewImage(ui_test::solidImage(4, 4, 0xFFFFFFFF)));
    manager().addPreset(preset("Kept"));
    manager().addPreset(doomed);
    const std::string picture = *doomed->previewImageName();

    manager().deletePreset(manager().presetWithIndex(1));
    EXPECT_EQ(presetNames(manager()), std::vector<std::string>{"Kept"});
    EXPECT_FALSE(fnd::FileManager::fileExists(libraryFile(picture)));
    EXPECT_EQ(presetNames(restart()), std::vector<std::string>{"Kept"});
}

namespace {

// A preset as a damaged archive might hold it: any text as its preview name.
class ForgedPreset : public fnd::Archivable {
public:
    explicit ForgedPreset(std::string previewName) : previewName_(std::move(previewName)) {}
    std::string archiveClassName() const override { return CustomPreset::kArchiveClassName; }
    void encodeWithCoder(fnd::KeyedArchiver& coder) const override
    {
        coder.encodeValue(fnd::Value::array({entryNamed("Sepia")}), CustomPreset::kPPStackArrayKey);
        coder.encodeString("Forged", CustomPreset::kNameKey);
        coder.encodeString(previewName_, CustomPreset::kPreviewImageNameKey);
    }

private:
    std::string previewName_;
};

}  // namespace

TEST_F(CustomPresetsManagerTest, AnArchivedPreviewNameOutsideTheLibraryNeverRemovesAnything)
{
    const std::string documents = fnd::Paths::documentsDirectory();
    ASSERT_TRUE(fnd::FileManager::writeFileAtomically(documents + "/photo.jpg", "a photo"));
    std::vector<fnd::ArchiveObject> forged{std::make_shared<ForgedPreset>("../Documents"),
                                           std::make_shared<ForgedPreset>("../Documents/photo.jpg")};
    ASSERT_TRUE(fnd::KeyedArchiver::archiveRootObjectArray(forged, libraryFile(kCustomPresetsFileName)));

    testing_support::LogCapture log;
    ASSERT_EQ(manager().presetsCount(), 2u);
    EXPECT_FALSE(manager().presetWithIndex(0)->previewImageName());
    manager().deletePreset(manager().presetWithIndex(0));
    manager().deletePreset(manager().presetWithIndex(0));
    EXPECT_EQ(manager().presetsCount(), 0u);
    EXPECT_EQ(presets_test::readText(documents + "/photo.jpg"), "a photo");
    EXPECT_TRUE(log.contains("not a plain file name")) << log.text();
}

TEST_F(CustomPresetsManagerTest, UnreadableFilesAreSetAsideBeforeAnythingIsSavedOverThem)
{
    const std::string presetsPath = libraryFile(kCustomPresetsFileName);
    const std::string statePath = libraryFile(kCustomPresetsManagerStateFileName);
    const std::string presetsAside = presetsPath + std::string(kUnreadableFileSuffix);
    ASSERT_TRUE(fnd::FileManager::writeFileAtomically(presetsAside, "an older unreadable list"));
    ASSERT_TRUE(fnd::FileManager::writeFileAtomically(presetsPath, "\x01\x02garbage"));
    ASSERT_TRUE(fnd::FileManager::writeFileAtomically(statePath, "<plist>not an archive"));

    testing_support::LogCapture log;
    EXPECT_TRUE(manager().sortedEffectsIdentifiers().empty());
    EXPECT_EQ(manager().presetsCount(), 0u);
    EXPECT_EQ(log.count("kept as"), 2u) << log.text();
    EXPECT_EQ(presets_test::readText(presetsAside), "\x01\x02garbage")
        << "the newer unreadable file replaces the older";
    EXPECT_EQ(presets_test::readText(statePath + std::string(kUnreadableFileSuffix)), "<plist>not an archive");

    manager().addPreset(preset("Fresh"));
    manager().pushEffect(&effect("Sepia"), 1);
    EXPECT_EQ(presets_test::readText(presetsAside), "\x01\x02garbage");
    EXPECT_EQ(presetNames(restart()), std::vector<std::string>{"Fresh"});
    EXPECT_EQ(manager().sortedEffectsIdentifiers(), std::vector<unsigned>{1});
}

TEST_F(CustomPresetsManagerTest, AFailedSaveIsLoggedAndKeepsThePreviousFile)
{
    manager().addPreset(preset("Saved"));
    manager().pushEffect(&effect("Sepia"), 1);
    testing_support::LogCapture log;
    {
        testing_support::ScopedAtomicWriteHook full(
            [](fnd::FileManager::AtomicWriteStage, const std::string&) { return ENOSPC; });
        manager().addPreset(preset("Lost"));
        manager().pushEffect(&effect("Sepia"), 2);
    }
    EXPECT_EQ(log.count("not saved"), 2u) << log.text();
    EXPECT_EQ(presetNames(restart()), std::vector<std::string>{"Saved"});
    EXPECT_EQ(manager().sortedEffectsIdentifiers(), std::vector<unsigned>{1});
}

TEST_F(CustomPresetsManagerTest, ADamagedHistoryIsRefusedWhole)
{
    struct Case {
        const char* what;
        fnd::Value history;
        int64_t maxKey;
    };
    const fnd::Value entry = entryNamed("Sepia");
    for (const Case& c : {Case{"a key that is not a number", fnd::Value::dictionary({{"one", entry}}), 1},
                          Case{"a key with a leading zero", fnd::Value::dictionary({{"01", entry}}), 1},
                          Case{"a key beyond 32 bits", fnd::Value::dictionary({{"4294967296", entry}}), 1},
                          Case{"an entry that is not a dictionary", fnd::Value::dictionary({{"1", "Sepia"}}), 1},
                          Case{"a negative last key", fnd::Value::dictionary({{"1", entry}}), -1}}) {
        struct Forged : fnd::Archivable {
            const Case& c;
            explicit Forged(const Case& forgedCase) : c(forgedCase) {}
            std::string archiveClassName() const override { return CustomPresetsManager::kArchiveClassName; }
            void encodeWithCoder(fnd::KeyedArchiver& coder) const override
            {
                std::map<std::string, fnd::ArchiveItem, std::less<>> items;
                for (const auto& [key, value] : c.history.dictionaryValue())
                    items.emplace(key, fnd::ArchiveItem(value));
                coder.encodeItemDictionary(items, CustomPresetsManager::kCurrentPPDictionaryKey);
                coder.encodeInt(c.maxKey, CustomPresetsManager::kMaxIndexKeyOfUsedEffectKey);
            }
        };
        auto data = fnd::KeyedArchiver::archivedDataWithRootObject(Forged(c));
        ASSERT_TRUE(data) << c.what;
        EXPECT_FALSE(fnd::KeyedUnarchiver::unarchiveObjectOfClassWithData<CustomPresetsManager>(*data)) << c.what;
    }
}
