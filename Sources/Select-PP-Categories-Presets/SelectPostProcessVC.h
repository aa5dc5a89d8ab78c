#pragma once

#include "Select-PP-Categories-Presets/OriginalImageViewController.h"
#include "Select-PP-Categories-Presets/SelectPostProcessVCOwner.h"
#include "Select-PP-Categories-Presets/SelectPostProcessVCTabList.h"

#include "uikit/Button.h"
#include "uikit/ImageView.h"
#include "uikit/TabBarController.h"
#include "uikit/ViewController.h"

#include <array>
#include <memory>
#include <optional>

inline constexpr std::string_view kSelectPostProcessVCInterfaceName = "SelectPostProcessVC";

// The effect browser: four tabs (Categories, All Effects, Favorites,
// Presets), each a navigation stack of lists, switched by its own row of
// buttons; an edit toggle shared by the tabs, an add-preset button and a
// button that shows the photo as loaded. The main screen creates it, gives it
// itself as owner before its view loads, and destroys it when it closes.
class SelectPostProcessVC : public ui::ViewController,
                            public ui::TabBarControllerDelegate,
                            public OriginalImageViewControllerDelegate {
public:
    enum Tab : unsigned { kCategoriesTab = 0, kAllEffectsTab = 1, kFavoritesTab = 2, kPresetsTab = 3 };
    static constexpr unsigned kTabCount = 4;

    SelectPostProcessVC();
    ~SelectPostProcessVC() override;

    // Before the view loads: the view's set-up hands the owner to the lists.
    void setKestrova_vc(std::weak_ptr<SelectPostProcessVCOwner> owner) { m_kestrova_vc = std::move(owner); }
    std::shared_ptr<SelectPostProcessVCOwner> kestrova_vc() const { return m_kestrova_vc.lock(); }
    const std::shared_ptr<ui::TabBarController>& tabbar_vc() const { return m_tabbar_vc; }

    // Loads the view when needed. A remembered index outside the four tabs
    // (a damaged setting) selects All Effects, as on a first launch.
    void setSelectedTabIndex(int index);
    int getSelectedTabIndex() const { return m_tabbar_vc ? m_tabbar_vc->selectedIndex() : -1; }
    std::optional<ui::IndexPath> getVisibleRowIndexPath();
    void scrollToIndexPath(std::optional<ui::IndexPath> indexPath);
    // The list shown in the selected tab, or null.
    SelectPostProcessVCTabList* visibleList() const;
    // The top list of the selected tab reloads (after presets or hidden effects changed).
    void reloadSelectedTopList();

    void cancel();

    // ---- actions
    void selectCategories() { selectTab(kCategoriesTab); }
    void selectAllEffects() { selectTab(kAllEffectsTab); }
    void selectFavorits() { selectTab(kFavoritesTab); }
    void selectPresets() { selectTab(kPresetsTab); }
    void editClick();
    void validateEdit();
    void addPresetClick();
    void showOriginalPreviewImageClick();

    bool isEditing() const { return _isEditing; }

    // ---- outlets
    ui::View* customTabBarView() const { return _customTabBarView.get(); }
    ui::Button* tabButton(unsigned tab) const { return tab < kTabCount ? _tabButtons[tab].get() : nullptr; }
    ui::ImageView* selectedButtonBackground() const { return _selectedButtonBackground.get(); }
    ui::Button* editButton() const { return _editButton.get(); }
    ui::Button* addPresetButton() const { return _addPresetButton.get(); }
    ui::Button* showOriginalImageButton() const { return _showOriginalImageButton.get(); }
    const std::shared_ptr<OriginalImageViewController>& originalImageViewController() const
    {
        return _originalImageViewController;
    }

    void viewDidLoad() override;
    void tabBarControllerDidSelectViewController(ui::TabBarController& tbc, ui::ViewController& vc) override;
    void modalViewControllerDidFinish(OriginalImageViewController& controller) override;

    // Every interface file of the browser, its lists, cells and overlay.
    static void registerInterfaces();

private:
    void selectTab(unsigned tab);
    void closeOriginalImage();

    std::shared_ptr<ui::TabBarController> m_tabbar_vc;
    std::weak_ptr<SelectPostProcessVCOwner> m_kestrova_vc;
    std::shared_ptr<ui::View> _customTabBarView;
    std::array<std::shared_ptr<ui::Button>, kTabCount> _tabButtons;
    std::shared_ptr<ui::ImageView> _selectedButtonBackground;
    std::shared_ptr<ui::Button> _editButton, _addPresetButton, _showOriginalImageButton;
    std::shared_ptr<OriginalImageViewController> _originalImageViewController;
    bool _isEditing = false;
};
