#pragma once

#include "MainScreenTest.h"

#include "ImageEditorViewController/FilterPreviewVC.h"
#include "PostProcess/PostProcessCatalogue.h"
#include "Select-PP-Categories-Presets/BrowserTabListVC.h"
#include "Select-PP-Categories-Presets/CustomPreset.h"
#include "Select-PP-Categories-Presets/CustomPresetsManager.h"
#include "Select-PP-Categories-Presets/SelectPostProcessVC.h"

#include "uikit/Label.h"

#include "foundation/Paths.h"

#include <optional>
#include <stdexcept>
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
    using Tab = SelectPostProcessVC::Tab;

    // The side panel's browser on one of its tabs, and the list it shows.
    BrowserTabListVC& showTab(KestrovaViewController& c, Tab tab)
    {
        c.spp_vc()->setSelectedTabIndex(int(tab));
        c.spp_vc()->reloadSelectedTopList();
        settle();
        auto* list = dynamic_cast<BrowserTabListVC*>(c.spp_vc()->visibleList());
        if (!list)
            throw std::runtime_error("no list in tab " + std::to_string(int(tab)));
        return *list;
    }

    // Chooses the row as the table does for a tap (the side panel's lists are
    // not laid out on the headless window), then lets the choice reach the screen.
    void tapRow(BrowserTabListVC& list, int row)
    {
        ui::TableView& table = *list.table_view();
        const auto chosen = list.tableViewWillSelectRowAtIndexPath(table, ui::IndexPath::forRow(row, 0));
        ASSERT_TRUE(chosen) << "row " << row << " cannot be chosen";
        list.tableViewDidSelectRowAtIndexPath(table, *chosen);
        settle();
    }

    // The row whose cell shows `text` in one of its labels, as a user finds it
    // by reading the list; -1 when none does.
    static int rowShowing(BrowserTabListVC& list, const std::string& text)
    {
        ui::TableView& table = *list.table_view();
        for (int row = 0; row < table.numberOfRowsInSection(0); ++row) {
            const auto cell = list.tableViewCellForRowAtIndexPath(table, ui::IndexPath::forRow(row, 0));
            if (cell && showsText(*cell, text))
                return row;
        }
        return -1;
    }
    static bool showsText(const ui::View& view, const std::string& text)
    {
        if (auto* label = dynamic_cast<const ui::Label*>(&view); label && label->text() == text)
            return true;
        for (const ui::ViewRef& sub : view.subviews())
            if (showsText(*sub, text))
                return true;
        return false;
    }

    std::string alertTitleAndMessage() const
    {
        ui::AlertView* alert = driver.visibleAlert();
        return alert ? alert->title() + " / " + alert->message() : "<no alert>";
    }
};

}  // namespace kestrova_test
