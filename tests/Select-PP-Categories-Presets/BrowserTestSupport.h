#pragma once

#include "KestrovaViewController/FakeEffects.h"
#include "PresetsTestSupport.h"

#include "KestrovaViewController/EffectListQueries.h"
#include "Select-PP-Categories-Presets/CustomPresetsManager.h"
#include "Select-PP-Categories-Presets/PostProcessesCategoriesListVC.h"
#include "Select-PP-Categories-Presets/SelectPostProcessVC.h"
#include "Select-PP-Categories-Presets/SelectPostProcessVCOwner.h"

#include "support/RepeatedBytes.h"
#include "support/ScreenTest.h"

#include "uikit/NavigationController.h"
#include "uikit/TableView.h"

#include "graphics/Bitmap.h"
#include "graphics/Image.h"

#include "foundation/UserDefaults.h"

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace browser_test {

// The main screen as the browser sees it: the lists come from the real
// queries over a catalogue of fake effects; everything else is recorded.
class RecordingOwner : public SelectPostProcessVCOwner {
public:
    explicit RecordingOwner(Effects catalogue) : queries(std::move(catalogue)) {}

    std::vector<std::string> get_categories_names() override { return queries.get_categories_names(); }
    Effects get_filters_for_category(std::string_view category) override
    {
        return queries.get_filters_for_category(category);
    }
    Effects get_pp_only_favorites(bool favouritesOnly) override
    {
        return queries.get_pp_only_favorites(favouritesOnly);
    }
    std::optional<std::string> m_category_selected() override { return categorySelected; }
    void setM_category_selected(std::optional<std::string> category) override { categorySelected = category; }
    void setSpp_vc_pp_list(Effects effects) override { ppList = std::move(effects); }
    void on_selected_pp(const std::shared_ptr<PostProcess>& effect) override
    {
        calls.push_back("on_selected_pp " + effect->get_name());
    }
    void on_selected_preset(const std::shared_ptr<CustomPreset>& preset) override
    {
        calls.push_back("on_selected_preset " + *preset->name());
    }
    void on_btn_rnd_filter() override { calls.push_back("on_btn_rnd_filter"); }
    int tool() override { return currentTool; }
    // Leaving the effect preview, the main screen has every list redraw.
    void setTool(int newTool) override
    {
        calls.push_back("setTool " + std::to_string(newTool));
        const bool leavesPreview = currentTool == kEffectPreviewTool && newTool != kEffectPreviewTool;
        currentTool = newTool;
        if (leavesPreview)
            fnd::NotificationCenter::defaultCenter().post(
                std::string(kPostProcessesPresetsCellNeedDeselectAll), static_cast<const void*>(nullptr),
                fnd::Value::dictionary({{std::string(kPostProcessNeedReloadTableView), true}}));
    }
    void on_btn_select_pp_cancel() override { calls.push_back("on_btn_select_pp_cancel"); }
    void showPresetActionSheet() override { calls.push_back("showPresetActionSheet"); }
    void createNewPreset() override { calls.push_back("createNewPreset"); }
    void showModifiyPreset(const std::shared_ptr<CustomPreset>& preset) override
    {
        calls.push_back("showModifiyPreset " + *preset->name());
    }
    void beginPresetSharingWithCode(const std::shared_ptr<CustomPreset>& preset) override
    {
        calls.push_back("beginPresetSharingWithCode " + *preset->name());
    }
    gfx::ImageRef originalImage() override { return original; }
    ui::View* ownerView() override { return view.get(); }

    EffectListQueries queries;
    std::vector<std::string> calls;
    std::optional<std::string> categorySelected;
    int currentTool = 0;
    Effects ppList;
    gfx::ImageRef original;
    std::shared_ptr<ui::View> view = std::make_shared<ui::View>(ui::Rect(0, 0, 1024, 768));
};

// A picture of one opaque colour (A, R, G, B bytes).
inline gfx::ImageRef solidImage(int width, int height, uint8_t r, uint8_t g, uint8_t b)
{
    using testing_support::repeated;
    return gfx::Image::make(*gfx::Bitmap::create(width, height, gfx::AlphaInfo::PremultipliedFirst,
                                                 repeated(repeated({255, r, g, b}, width), height)));
}

// The cell shown at a row, as its class; the test stops when there is none.
template <class Cell>
Cell& cellAt(ui::TableView& table, int row)
{
    auto cell = std::dynamic_pointer_cast<Cell>(table.cellForRowAtIndexPath(ui::IndexPath::forRow(row, 0)));
    if (!cell)
        throw std::runtime_error("no cell of that kind at row " + std::to_string(row));
    return *cell;
}

inline std::vector<std::string> names(const SelectPostProcessVCOwner::Effects& effects)
{
    std::vector<std::string> result;
    for (const auto& effect : effects)
        result.push_back(effect->get_name());
    return result;
}

// Each test starts on a fresh install: no presets, no hidden or ordered
// effects, no saved category order, and the browser's interfaces registered.
class BrowserTest : public testing_support::ScreenTest {
protected:
    void SetUp() override
    {
        SelectPostProcessVC::registerInterfaces();
        kvc_test::resetHideAndOrder();
        CustomPresetsManager::resetSharedForTesting();
        for (const std::string& name : presets_test::libraryListing())
            ASSERT_TRUE(fnd::FileManager::removeItem(presets_test::libraryFile(name)));
        fnd::UserDefaults::standard().removeObjectForKey(kSortedCategoriesCustomKey);
    }
    void TearDown() override { CustomPresetsManager::resetSharedForTesting(); }

    // Six effects in three categories; index k is row k.
    static SelectPostProcessVCOwner::Effects catalogue()
    {
        return kvc_test::fakeCatalogue({{"Sepia", "Tone"},
                                        {"Glow", "Light"},
                                        {"Invert", "Tone"},
                                        {"Blur", "Light"},
                                        {"Frame", "Borders"},
                                        {"Noise", "Tone"}});
    }

    // The browser on screen with its owner, on the tab given, as the main screen opens it.
    std::shared_ptr<SelectPostProcessVC> openBrowser(int tab, std::optional<ui::IndexPath> row = std::nullopt)
    {
        browser = std::make_shared<SelectPostProcessVC>();
        browser->setKestrova_vc(owner);
        browser->setSelectedTabIndex(tab);
        if (row)
            browser->scrollToIndexPath(row);
        show(browser);
        return browser;
    }

    // The list shown in the selected tab, as its class.
    template <class List>
    List* visible()
    {
        return dynamic_cast<List*>(browser->visibleList());
    }

    // Taps the row's cell (scrolled into view first).
    void tapRow(ui::TableView& table, int row)
    {
        const auto path = ui::IndexPath::forRow(row, 0);
        table.scrollToRowAtIndexPath(path, ui::TableViewScrollPosition::Top, false);
        settle();
        auto cell = table.cellForRowAtIndexPath(path);
        ASSERT_TRUE(cell) << "no cell for row " << row;
        driver.tap(cell.get());
        settle();
    }

    std::shared_ptr<RecordingOwner> owner = std::make_shared<RecordingOwner>(catalogue());
    std::shared_ptr<SelectPostProcessVC> browser;
};

}  // namespace browser_test
