#pragma once

#include "MainScreenTest.h"

#include "ImageEditorViewController/FilterPreviewVC.h"
#include "PostProcess/PostProcessCatalogue.h"
#include "Select-PP-Categories-Presets/CustomPreset.h"
#include "Select-PP-Categories-Presets/CustomPresetsManager.h"

#include "foundation/Paths.h"

#include <optional>
#include <string>
#include <vector>

namespace kestrova_test {

// One preset entry: the effect's name and, when given, its values.
struct Step {
    std::string effect;
    std::optional<float> param1 = std::nullopt, param2 = std::nullopt;
    std::optional<gfx::Point> center = std::nullopt;
};

inline std::shared_ptr<CustomPreset> makePreset(const std::string& name, const std::vector<Step>& steps)
{
    fnd::Value::Array entries;
    for (const Step& step : steps) {
        fnd::Value entry = fnd::Value::dictionary({{std::string(kCustomPresetEffectNameKey), step.effect}});
        if (step.param1)
            entry.set(kCustomPresetParam1NumberValueKey, *step.param1);
        if (step.param2)
            entry.set(kCustomPresetParam2NumberValueKey, *step.param2);
        if (step.center) {
            entry.set(kCustomPresetCenterEffectXValueKey, step.center->x);
            entry.set(kCustomPresetCenterEffectYValueKey, step.center->y);
        }
        entries.push_back(std::move(entry));
    }
    return CustomPreset::initWithPPStackArray(std::move(entries), name);
}

// The presets every preset screen reads and writes.
inline CustomPresetsManager& manager() { return CustomPresetsManager::sharedCustomPresetsManager(); }

// The main screen with a photo, and the steps of waiting for its worker.
class PresetScreenTest : public MainScreenTest {
protected:
    void SetUp() override
    {
        MainScreenTest::SetUp();
        // No preset, picture or history of an earlier case.
        for (const std::string& name : libraryPictures())
            fnd::FileManager::removeItem(libraryPath(name));
        fnd::FileManager::removeItem(libraryPath(std::string(kCustomPresetsFileName)));
        fnd::FileManager::removeItem(libraryPath(std::string(kCustomPresetsManagerStateFileName)));
        CustomPresetsManager::resetSharedForTesting();
    }

    std::shared_ptr<KestrovaViewController> screenWithPhoto(int width = 120, int height = 80)
    {
        auto controller = showMainScreen();
        loadPhoto(*controller, width, height);
        return controller;
    }
    // The effect's values as a preset entry gives them, run by the engine alone.
    static gfx::ImageRef engineRun(KestrovaViewController& c, const Step& step, const gfx::ImageRef& source,
                                   bool preview)
    {
        auto effect = c.get_pp_with_name(step.effect);
        effect->on_preview_entered();
        const float own1 = effect->param_1() ? effect->param_1()->value() : 0;
        const gfx::Point ownCenter = effect->effectCenter();
        if (step.param1)
            effect->param_1()->setValue(*step.param1);
        if (step.center)
            effect->setEffectCenter(*step.center);
        auto outcome = PostProcessCatalogue::run(effect, source, preview);
        PostProcess::global_clean();
        if (step.param1)
            effect->param_1()->setValue(own1);
        effect->setEffectCenter(ownCenter);
        return outcome.image;
    }

    static std::string libraryPath(const std::string& name)
    {
        return fnd::Paths::appendingPathComponent(fnd::Paths::libraryDirectory(), name);
    }
    // The JPEG files of the Library folder: the presets' stored pictures.
    static std::vector<std::string> libraryPictures()
    {
        std::vector<std::string> pictures;
        auto names = fnd::FileManager::contentsOfDirectory(fnd::Paths::libraryDirectory());
        for (const std::string& name : names ? *names : std::vector<std::string>{})
            if (name.ends_with(".jpg"))
                pictures.push_back(name);
        return pictures;
    }
    std::string alertTitleAndMessage() const
    {
        ui::AlertView* alert = driver.visibleAlert();
        return alert ? alert->title() + " / " + alert->message() : "<no alert>";
    }
};

}  // namespace kestrova_test
