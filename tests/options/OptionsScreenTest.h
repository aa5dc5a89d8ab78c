#pragma once

#include "OptionsViewController/OptionsKeys.h"
#include "OptionsViewController/OptionsViewController.h"

#include "Select-PP-Categories-Presets/SortHidePostProcessSupportManager.h"
#include "support/ScreenTest.h"
#include "support/SettingsFile.h"

#include "uikit/NavigationController.h"

#include "foundation/UserDefaults.h"

#include <memory>
#include <string>
#include <vector>

namespace options_test {

// The main screen as the options screen sees it: every message recorded.
class RecordingOptionsOwner : public OptionsViewControllerDelegate {
public:
    void options_view_controller_on_done(OptionsViewController&) override { calls.push_back("done"); }
    void options_view_controller_on_cancel(OptionsViewController&) override { calls.push_back("cancel"); }
    const std::shared_ptr<SelectPostProcessVC>& spp_vc() const override { return browser; }
    void resetFavorits() override { calls.push_back("resetFavorits"); }
    void resetParametrs() override { calls.push_back("resetParametrs"); }

    std::shared_ptr<SelectPostProcessVC> browser;
    std::vector<std::string> calls;
};

// Every option and the hide-and-order store as on a fresh install, on a PC
// (platform code 12) unless a test names another device.
class OptionsScreenTest : public testing_support::ScreenTest {
protected:
    void SetUp() override
    {
        testing_support::writeSettingsFile("device_machine = x86_64\n");
        auto& defaults = fnd::UserDefaults::standard();
        for (const auto& entry : defaults.dictionaryRepresentation())
            defaults.removeObjectForKey(entry.first);
        store().resetToDefaults();
    }
    void TearDown() override { testing_support::writeSettingsFile(""); }

    static fnd::UserDefaults& defaults() { return fnd::UserDefaults::standard(); }
    static SortHidePostProcessSupportManager& store()
    {
        return SortHidePostProcessSupportManager::sharedSortHidePostProcessSupportManager();
    }

    // The options screen in the popover's navigation controller, on screen.
    std::shared_ptr<OptionsViewController> open()
    {
        options = std::make_shared<OptionsViewController>();
        options->setDelegate(owner);
        navigation = std::make_shared<ui::NavigationController>(options);
        navigation->setNavigationBarHidden(true);
        show(navigation);
        layOut();
        return options;
    }

    // The window lays its views out when it draws; a test that looks for
    // rows lays them out first, as a frame would.
    void layOut() { driver.window().layoutIfNeeded(); }
    bool tapShown(const std::string& title)
    {
        layOut();
        return tapTitled(title);
    }

    ui::TableViewCell* cellFor(std::string_view key)
    {
        const auto position = OptionsViewController::indexPathForOptionKey(key);
        return position ? options->optionsTableView()->cellForRowAtIndexPath(*position).get() : nullptr;
    }
    std::string detailOf(std::string_view key) { return cellFor(key)->detailTextLabel()->text(); }

    std::shared_ptr<RecordingOptionsOwner> owner = std::make_shared<RecordingOptionsOwner>();
    std::shared_ptr<OptionsViewController> options;
    std::shared_ptr<ui::NavigationController> navigation;
};

}  // namespace options_test
