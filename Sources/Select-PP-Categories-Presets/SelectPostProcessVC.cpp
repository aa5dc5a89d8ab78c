#include "Select-PP-Categories-Presets/SelectPostProcessVC.h"

#include "Select-PP-Categories-Presets/BrowserInterfaces.h"

#include "Select-PP-Categories-Presets/PostProcessesCategoriesListVC.h"
#include "Select-PP-Categories-Presets/PostProcessesListVC.h"
#include "Select-PP-Categories-Presets/PresetsListVC.h"
#include "Select-PP-Categories-Presets/SelectPostProcessCell.h"

#include "uikit/NavigationController.h"
#include "uikit/ViewBuilders.h"

namespace {

constexpr ui::Float kWidth = 320;
// The whole screen's height: the panel reaches the window's foot.
constexpr ui::Float kHeight = 768;
constexpr ui::Float kTabBarTop = 660;
constexpr ui::Float kButtonHeight = 44;
constexpr ui::Float kTabButtonWidth = kWidth / SelectPostProcessVC::kTabCount;

struct TabLook {
    const char* title;
    const char* onImage;
    const char* offImage;
};
constexpr std::array<TabLook, SelectPostProcessVC::kTabCount> kTabs{{
    {"Categories", "categories_on.png", "categories_off.png"},
    {"All Effects", "alleffects_on.png", "alleffects_off.png"},
    {"Favorites", "favorites_on.png", "favorites_off.png"},
    {"Presets", "presets_on.png", "presets_off.png"},
}};
constexpr const char* kEditOnImage = "edit_on.png";
constexpr const char* kEditOffImage = "edit_off.png";
constexpr const char* kAddPresetOnImage = "add_preset_on.png";
constexpr const char* kAddPresetOffImage = "add_preset_off.png";
constexpr const char* kShowOriginalImage = "show_original.png";
constexpr const char* kSelectedTabImage = "tab_selected_background.png";

// The list a tab shows: the visible controller of its navigation stack.
SelectPostProcessVCTabList* listOf(ui::ViewController* tab)
{
    auto* navigation = dynamic_cast<ui::NavigationController*>(tab);
    return navigation ? dynamic_cast<SelectPostProcessVCTabList*>(navigation->visibleViewController()) : nullptr;
}

std::shared_ptr<ui::Button> barButton(ui::View& root, const ui::Rect& frame, const char* image, const char* label)
{
    auto button = ui::makeImageButton(frame, image);
    button->setAccessibilityLabel(label);
    root.addSubview(button);
    return button;
}

}  // namespace

SelectPostProcessVC::SelectPostProcessVC() : ui::ViewController(std::string(kSelectPostProcessVCInterfaceName)) {}

SelectPostProcessVC::~SelectPostProcessVC() { closeOriginalImage(); }

void SelectPostProcessVC::registerInterfaces()
{
    PostProcessesCategoriesListVC::registerInterface();
    PostProcessesListVC::registerInterface();
    SelectPostProcessCell::registerInterface();
    PresetsListVC::registerInterface();
    OriginalImageViewController::registerInterface();
    browser_interfaces::registerInterfaceOf<SelectPostProcessVC>(kSelectPostProcessVCInterfaceName, [](auto& owner) {
        auto* browser = &owner;
        auto root = std::make_shared<ui::View>(ui::Rect(0, 0, kWidth, kHeight));
        root->setBackgroundColor(ui::Color::gray(0.1f));
        browser->_customTabBarView = std::make_shared<ui::View>(ui::Rect(0, kTabBarTop, kWidth, kButtonHeight));
        browser->_customTabBarView->setBackgroundColor(ui::Color::gray(0.05f));
        browser->_selectedButtonBackground =
            ui::makeImageView(ui::Rect(0, 0, kTabButtonWidth, kButtonHeight), kSelectedTabImage);
        browser->_customTabBarView->addSubview(browser->_selectedButtonBackground);
        using Action = void (SelectPostProcessVC::*)();
        constexpr std::array<Action, kTabCount> actions{
            &SelectPostProcessVC::selectCategories, &SelectPostProcessVC::selectAllEffects,
            &SelectPostProcessVC::selectFavorits, &SelectPostProcessVC::selectPresets};
        for (unsigned tab = 0; tab < kTabCount; ++tab) {
            auto& button = browser->_tabButtons[tab];
            button = barButton(*browser->_customTabBarView,
                               ui::Rect(tab * kTabButtonWidth, 0, kTabButtonWidth, kButtonHeight), kTabs[tab].offImage,
                               kTabs[tab].title);
            button->addTarget(browser, actions[tab], ui::ControlEventTouchUpInside);
        }
        root->addSubview(browser->_customTabBarView);
        const ui::Float row = kTabBarTop + kButtonHeight;
        browser->_editButton = barButton(*root, ui::Rect(8, row, 60, kButtonHeight), kEditOffImage, "Edit list");
        browser->_editButton->setImage(gfx::Image::named(kEditOnImage), ui::ControlStateSelected);
        browser->_editButton->addTarget(browser, &SelectPostProcessVC::editClick, ui::ControlEventTouchUpInside);
        browser->_addPresetButton =
            barButton(*root, ui::Rect(130, row, 60, kButtonHeight), kAddPresetOffImage, "Add preset");
        browser->_addPresetButton->addTarget(browser, &SelectPostProcessVC::addPresetClick,
                                             ui::ControlEventTouchUpInside);
        browser->_showOriginalImageButton =
            barButton(*root, ui::Rect(kWidth - 68, row, 60, kButtonHeight), kShowOriginalImage, "Show original");
        browser->_showOriginalImageButton->addTarget(browser, &SelectPostProcessVC::showOriginalPreviewImageClick,
                                                     ui::ControlEventTouchUpInside);
        browser->setView(root);
        return browser_interfaces::Objects{root};
    });
}

void SelectPostProcessVC::viewDidLoad()
{
    auto owner = m_kestrova_vc;
    auto self = weakSelf<SelectPostProcessVC>();

    auto categories = std::make_shared<PostProcessesCategoriesListVC>();
    categories->setSelect_pp_vc(self);
    categories->initWithOwner(owner, false);
    auto allEffects = std::make_shared<PostProcessesListVC>();
    allEffects->setStyle(PostProcessesListVC::kStyleAllEffects);
    allEffects->setSelect_pp_vc(self);
    allEffects->initWithOwner(owner, false);
    auto favorites = std::make_shared<PostProcessesListVC>();
    favorites->setStyle(PostProcessesListVC::kStyleFavorites);
    favorites->setSelect_pp_vc(self);
    favorites->initWithOwner(owner, true);
    auto presets = std::make_shared<PresetsListVC>();
    presets->setSelect_pp_vc(self);
    presets->setOwner(owner);

    const std::array<std::shared_ptr<ui::ViewController>, kTabCount> lists{categories, allEffects, favorites, presets};
    std::vector<std::shared_ptr<ui::ViewController>> tabs;
    for (unsigned tab = 0; tab < kTabCount; ++tab) {
        lists[tab]->setTitle(kTabs[tab].title);
        auto navigation = std::make_shared<ui::NavigationController>(lists[tab]);
        navigation->setNavigationBarHidden(true, false);
        tabs.push_back(navigation);
    }
    m_tabbar_vc = std::make_shared<ui::TabBarController>();
    m_tabbar_vc->setDelegate(weakSelf<ui::TabBarControllerDelegate>());
    m_tabbar_vc->setViewControllers(std::move(tabs));
    m_tabbar_vc->tabBar()->setHidden(true);
    addChildViewController(m_tabbar_vc);
    const ui::ViewRef& root = view();
    root->addSubview(m_tabbar_vc->view());
    for (ui::View* front :
         {_customTabBarView.get(), static_cast<ui::View*>(_editButton.get()),
          static_cast<ui::View*>(_addPresetButton.get()), static_cast<ui::View*>(_showOriginalImageButton.get())})
        root->bringSubviewToFront(front);
}

void SelectPostProcessVC::setSelectedTabIndex(int index)
{
    view();
    const unsigned tab = index >= 0 && index < int(kTabCount) ? unsigned(index) : unsigned(kAllEffectsTab);
    m_tabbar_vc->setSelectedIndex(int(tab));
    selectTab(tab);
    m_tabbar_vc->view()->setFrame(view()->frame());
}

void SelectPostProcessVC::selectTab(unsigned tab)
{
    for (unsigned k = 0; k < kTabCount; ++k)
        _tabButtons[k]->setImage(gfx::Image::named(k == tab ? kTabs[k].onImage : kTabs[k].offImage));
    ui::Rect highlight = _selectedButtonBackground->frame();
    highlight.origin.x = _tabButtons[tab]->frame().minX();
    _selectedButtonBackground->setFrame(highlight);

    m_tabbar_vc->setSelectedIndex(int(tab));
    SelectPostProcessVCTabList* list = visibleList();
    if (list)
        list->reloadData();
    _editButton->setHidden(tab == kAllEffectsTab);
    _addPresetButton->setHidden(tab != kPresetsTab);
    // All Effects is never edited, but the toggle keeps its state for the other tabs.
    if (list)
        list->setEditState(tab == kAllEffectsTab ? false : _isEditing);
}

SelectPostProcessVCTabList* SelectPostProcessVC::visibleList() const
{
    return m_tabbar_vc ? listOf(m_tabbar_vc->selectedViewController()) : nullptr;
}

void SelectPostProcessVC::reloadSelectedTopList()
{
    if (auto* list = visibleList())
        list->reloadData();
}

std::optional<ui::IndexPath> SelectPostProcessVC::getVisibleRowIndexPath()
{
    auto* list = visibleList();
    return list ? list->getVisibleRowIndexPath() : std::nullopt;
}

void SelectPostProcessVC::scrollToIndexPath(std::optional<ui::IndexPath> indexPath)
{
    if (auto* list = visibleList())
        list->scrollToIndexPath(indexPath);
}

void SelectPostProcessVC::cancel()
{
    if (auto owner = kestrova_vc())
        owner->selectPostProcessVCDidCancel(*this);
}

void SelectPostProcessVC::editClick()
{
    _isEditing = !_isEditing;
    if (auto* list = visibleList())
        list->setEditState(_isEditing);
    validateEdit();
}

void SelectPostProcessVC::validateEdit()
{
    _editButton->setImage(gfx::Image::named(_isEditing ? kEditOnImage : kEditOffImage), ui::ControlStateNormal);
    _editButton->setImage(gfx::Image::named(_isEditing ? kEditOffImage : kEditOnImage), ui::ControlStateSelected);
}

void SelectPostProcessVC::addPresetClick()
{
    _addPresetButton->setImage(gfx::Image::named(kAddPresetOnImage), ui::ControlStateNormal);
    if (auto owner = kestrova_vc())
        owner->showPresetActionSheet();
}

void SelectPostProcessVC::showOriginalPreviewImageClick()
{
    auto owner = kestrova_vc();
    if (_originalImageViewController || !owner || !owner->ownerView())
        return;
    _originalImageViewController = std::make_shared<OriginalImageViewController>();
    _originalImageViewController->setDelegate(weakSelf<OriginalImageViewControllerDelegate>());
    _originalImageViewController->setOriginalImage(owner->originalImage());
    // Over the main screen, not over the browser.
    owner->ownerView()->addSubview(_originalImageViewController->view());
}

void SelectPostProcessVC::modalViewControllerDidFinish(OriginalImageViewController& controller)
{
    if (&controller == _originalImageViewController.get())
        closeOriginalImage();
}

void SelectPostProcessVC::closeOriginalImage()
{
    if (!_originalImageViewController)
        return;
    if (_originalImageViewController->isViewLoaded())
        _originalImageViewController->view()->removeFromSuperview();
    _originalImageViewController.reset();
}

void SelectPostProcessVC::tabBarControllerDidSelectViewController(ui::TabBarController&, ui::ViewController& vc)
{
    if (auto* list = listOf(&vc))
        list->reloadData();
}
