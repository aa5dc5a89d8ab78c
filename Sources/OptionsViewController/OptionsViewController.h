#pragma once

#include "OptionsViewController/HiddenFiltersViewController.h"
#include "OptionsViewController/OptionsChoices.h"
#include "OptionsViewController/OptionsViewControllerDelegate.h"
#include "OptionsViewController/ResolutionViewController.h"

#include "uikit/ActionSheet.h"
#include "uikit/Switch.h"
#include "uikit/TableView.h"
#include "uikit/ViewController.h"

#include <array>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/ApplicationName.h"

// Row keys of the options table that are not user-default keys.
inline constexpr std::string_view OptionsViewControllerHiddenFiltersKey = "OptionsViewControllerHiddenFiltersKey";
inline constexpr std::string_view OptionsViewControllerResetKey = "OptionsViewControllerReset";

// The settings table the main screen shows in a popover: preview quality,
// hidden effects, five switches and a reset row. Changes wait in the screen
// until Done writes them; Cancel drops them. The reset acts at once.
class OptionsViewController : public ui::ViewController,
                              public ResolutionViewControllerDelegate,
                              public HiddenFiltersViewControllerDelegate,
                              public ui::ActionSheetDelegate,
                              public ui::TableViewDataSource,
                              public ui::TableViewDelegate {
public:
    static constexpr const char* kInterfaceName = "OptionsViewController";
    static constexpr ui::Size kPopoverSize{320, 500};
    static inline const std::string kResetSheetTitle = "This will reset all settings of " +
        std::string(fnd::kApplicationName) + ". No photos or presets will be deleted.";
    static constexpr const char* kResetButtonTitle = "Reset All Settings";

    OptionsViewController();

    void setDelegate(std::weak_ptr<OptionsViewControllerDelegate> delegate) { m_delegate = std::move(delegate); }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    bool shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation orientation) const override;

    void loadOptions();
    void on_done_touched();
    void on_cancel_touched();
    // The table position of a row key; none for keys without a row.
    static std::optional<ui::IndexPath> indexPathForOptionKey(std::string_view key);
    // The cell of a row key, also for the rows the table has no place for
    // (the resolution, the start mode and the shake switch).
    std::shared_ptr<ui::TableViewCell> cellForOptionKey(ui::TableView& tableView, std::string_view key);
    // Pushes the list that changes a choice row's value.
    void openChoiceForOptionKey(std::string_view key);
    // The pending position of a switch row.
    bool isSwitchOn(std::string_view key);

    // ---- HiddenFiltersViewControllerDelegate
    const std::vector<std::string>& hiddenFilters() override;
    std::set<size_t>& indexesOfFiltersWhichNeedSetVisible() override;

    // ---- ResolutionViewControllerDelegate
    std::string titleForResolutionIndex(unsigned index) override;
    std::string titleForStartAppIndex(unsigned index) override;
    std::string titleForPreviewQuality(unsigned index) override;
    unsigned resolutionsCount() override { return maxResolutionIndexForCurrentDevice() + 1; }
    unsigned modesCount() override { return unsigned(kStartAppTitles.size()); }
    unsigned previewQualityCount() override { return unsigned(kPreviewQualityTitles.size()); }
    unsigned resolutionIndex() override { return _resolutionIndex; }
    void setResolutionIndex(unsigned index) override { _resolutionIndex = index; }
    unsigned startAppIndex() override { return _startAppIndex; }
    void setStartAppIndex(unsigned index) override { _startAppIndex = index; }
    unsigned previewQuality() override { return _previewQuality; }
    void setPreviewQuality(unsigned quality) override { _previewQuality = quality; }

    unsigned maxResolutionIndexForCurrentDevice() const { return m_resolutions.highestIndex; }
    unsigned defaultResolutionIndex() const { return m_resolutions.defaultIndex; }

    // ---- the table and the reset sheet
    int numberOfSectionsInTableView(ui::TableView& tableView) override;
    int tableViewNumberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& tableView,
                                                                      const ui::IndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    void actionSheetClickedButtonAtIndex(ui::ActionSheet& sheet, int buttonIndex) override;

    ui::TableView* optionsTableView() const { return _optionsTableView.get(); }
    void setOptionsTableView(std::shared_ptr<ui::TableView> table) { _optionsTableView = std::move(table); }

private:
    // The switch rows: each key's switch, made from the stored value on first use.
    static constexpr std::array<std::string_view, 6> kSwitchKeys = {
        OptionsViewControllerAmazingFactsKey,       OptionsViewControllerShakeKey,
        OptionsViewControllerShowSqareCropKey,      OptionsViewControllerShowBrushOutlineKey,
        OptionsViewControllerShowDrawingPreviewKey, OptionsViewControllerSaveImageLocationKey};
    ui::Switch& switchForKey(std::string_view key);
    std::shared_ptr<ui::TableViewCell> choiceCell(ui::TableView& tableView, std::string title, std::string detail);
    std::shared_ptr<ui::TableViewCell> switchCell(ui::TableView& tableView, std::string title, std::string_view key);
    std::shared_ptr<ui::TableViewCell> resetCell(ui::TableView& tableView);
    void showHiddenEffectsAgain();
    void resetAllSettings();

    std::shared_ptr<ui::TableView> _optionsTableView;
    ResolutionRange m_resolutions;
    unsigned _resolutionIndex = 0;
    unsigned _startAppIndex = 0;
    unsigned _previewQuality = 0;
    std::array<std::shared_ptr<ui::Switch>, kSwitchKeys.size()> m_switches;
    std::weak_ptr<OptionsViewControllerDelegate> m_delegate;
    std::optional<std::vector<std::string>> _hiddenFilters;
    std::set<size_t> _indexesOfFiltersWhichNeedSetVisible;
    std::shared_ptr<ui::ActionSheet> m_resetSheet;
};
