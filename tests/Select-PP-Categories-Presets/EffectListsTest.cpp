#include "BrowserTestSupport.h"

#include "Select-PP-Categories-Presets/PostProcessesListVC.h"
#include "Select-PP-Categories-Presets/SelectPostProcessCell.h"

#include "PostProcess/PostProcessCatalogue.h"

#include "support/LogCapture.h"

#include "foundation/NotificationCenter.h"
#include "graphics/Text.h"

#include <functional>

namespace {

using browser_test::BrowserTest;
using browser_test::names;
using Tab = SelectPostProcessVC::Tab;

std::shared_ptr<PostProcess> effectNamed(const SelectPostProcessVCOwner::Effects& effects, const std::string& name)
{
    for (const auto& effect : effects)
        if (effect->get_name() == name)
            return effect;
    return nullptr;
}

SelectPostProcessCell& cellAt(PostProcessesListVC& list, int row)
{
    return browser_test::cellAt<SelectPostProcessCell>(*list.table_view(), row);
}

class EffectListsTest : public BrowserTest {
protected:
    // Opens Categories and the category's effect list from it.
    PostProcessesListVC& openCategory(const std::string& category)
    {
        openBrowser(Tab::kCategoriesTab);
        auto* categories = visible<PostProcessesCategoriesListVC>();
        const auto& list = categories->list();
        const auto found = std::find(list.begin(), list.end(), category);
        EXPECT_NE(found, list.end());
        tapRow(*categories->table_view(), int(found - list.begin()));
        auto* effects = visible<PostProcessesListVC>();
        if (!effects)
            throw std::runtime_error("no effect list opened for " + category);
        return *effects;
    }
    void saveCategoryOrder(fnd::Value order)
    {
        fnd::UserDefaults::standard().setObject(order, kSortedCategoriesCustomKey);
    }
};

// A list's title lies between the bar's shown buttons, never under them: a
// short one centred, a long one across the room left and ending in "…".
TEST_F(EffectListsTest, TitlesStayClearOfTheBarsButtonsAndTooLongOnesEndInAnEllipsis)
{
    const std::string longName = "Black & White Classic Frames";
    const auto effects = kvc_test::fakeCatalogue({{"Sepia", longName}, {"Glow", "Light"}, {"Invert", "Light"}});
    effects[1]->set_fav(true);
    owner = std::make_shared<browser_test::RecordingOwner>(effects);
    struct Case {
        const char* what;
        std::function<BrowserTabListVC&()> open;
        bool truncated;
        // Whether the title's place is centred in the bar (the room between its buttons is even).
        bool centred;
    };
    const Case cases[] = {
        {"a long category", [&]() -> BrowserTabListVC& { return openCategory(longName); }, true, true},
        {"a short category", [&]() -> BrowserTabListVC& { return openCategory("Light"); }, false, true},
        {"favorites",
         [&]() -> BrowserTabListVC& {
             openBrowser(Tab::kFavoritesTab);
             return *visible<BrowserTabListVC>();
         },
         false, true},
        {"categories",
         [&]() -> BrowserTabListVC& {
             openBrowser(Tab::kCategoriesTab);
             return *visible<BrowserTabListVC>();
         },
         false, true},
    };
    for (const Case& one : cases) {
        SCOPED_TRACE(one.what);
        BrowserTabListVC& list = one.open();
        settle();
        driver.window().layoutIfNeeded();
        screenshot(one.what);
        const ui::Label& title = *list.title_label();
        ASSERT_FALSE(title.text().empty());
        const ui::Rect shown = title.frame();
        for (const auto& view : title.superview()->subviews()) {
            const auto* button = dynamic_cast<const ui::Button*>(view.get());
            if (button && ui::HeadlessDriver::isVisible(*button)) {
                EXPECT_FALSE(shown.intersects(button->frame())) << button->currentTitle();
            }
        }
        const ui::Float whole = gfx::sizeWithFont(title.text(), title.font()).width;
        EXPECT_EQ(whole > shown.width(), one.truncated) << whole << " in " << shown.width();
        EXPECT_EQ(title.lineBreakMode(), ui::LineBreakMode::TailTruncation);
        EXPECT_EQ(title.numberOfLines(), 1);
        if (one.truncated) {
            EXPECT_LE(
                gfx::sizeWithFont(title.text(), title.font(), shown.width(), gfx::LineBreakMode::TailTruncation).width,
                shown.width());
        }
        EXPECT_EQ(shown.midX() == browser_list_interface::kWidth / 2, one.centred) << shown.midX();
    }
}

// The stored order is a preference: every category shows exactly once,
// in the stored order where it names real categories.
TEST_F(EffectListsTest, ASavedCategoryOrderNeverHidesOrRepeatsACategory)
{
    using fnd::Value;
    const std::vector<std::string> ownerOrder{"Borders", "Light", "Tone"};
    struct Case {
        const char* what;
        Value saved;
        std::vector<std::string> shown;
    };
    const Case cases[] = {
        {"as many names",
         Value(Value::Array{Value("Tone"), Value("Borders"), Value("Light")}),
         {"Tone", "Borders", "Light"}},
        {"one name missing", Value(Value::Array{Value("Tone"), Value("Light")}), {"Tone", "Light", "Borders"}},
        {"a renamed name, count matching",
         Value(Value::Array{Value("Tone"), Value("Frames"), Value("Light")}),
         {"Tone", "Light", "Borders"}},
        {"a repeated name, count matching",
         Value(Value::Array{Value("Light"), Value("Light"), Value("Tone")}),
         {"Light", "Tone", "Borders"}},
        {"not an array", Value("Tone,Borders,Light"), ownerOrder},
        {"a number among the names",
         Value(Value::Array{Value("Tone"), Value(7), Value("Light")}),
         {"Tone", "Light", "Borders"}},
        {"no name the catalogue knows", Value(Value::Array{Value("Old"), Value("Gone")}), ownerOrder},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        saveCategoryOrder(c.saved);
        openBrowser(Tab::kCategoriesTab);
        EXPECT_EQ(visible<PostProcessesCategoriesListVC>()->list(), c.shown);
    }
}

TEST_F(EffectListsTest, MovingACategoryIsSavedWhenEditingEnds)
{
    openBrowser(Tab::kCategoriesTab);
    auto* categories = visible<PostProcessesCategoriesListVC>();
    ui::TableView& table = *categories->table_view();
    EXPECT_EQ(table.rowHeight(), 63);
    browser->editClick();
    ASSERT_TRUE(table.isEditing());
    EXPECT_EQ(table.cellForRowAtIndexPath(ui::IndexPath::forRow(0, 0))->editingStyle(),
              ui::TableViewCellEditingStyle::None);
    categories->tableViewMoveRowAtIndexPath(table, ui::IndexPath::forRow(2, 0), ui::IndexPath::forRow(0, 0));
    EXPECT_FALSE(fnd::UserDefaults::standard().objectForKey(kSortedCategoriesCustomKey).isArray())
        << "saved before editing ended";
    browser->editClick();

    // Synchronized: a restart reads it back.
    fnd::UserDefaults::resetStandardForTesting();
    const auto saved = fnd::UserDefaults::standard().arrayForKey(kSortedCategoriesCustomKey);
    ASSERT_TRUE(saved);
    std::vector<std::string> savedNames;
    for (const auto& name : *saved)
        savedNames.push_back(name.string());
    EXPECT_EQ(savedNames, (std::vector<std::string>{"Tone", "Borders", "Light"}));
}

TEST_F(EffectListsTest, ARowShowsNumberNameCategoryAndThumbnail)
{
    const auto& rows = PostProcessCatalogue::rows();
    const auto row = std::find_if(rows.begin(), rows.end(), [](const auto& r) { return r.name == "Invert Image"; });
    ASSERT_NE(row, rows.end());
    auto made = PostProcessCatalogue::makeEffect(*row, nullptr, int(row - rows.begin()));
    ASSERT_TRUE(made);
    owner = std::make_shared<browser_test::RecordingOwner>(SelectPostProcessVCOwner::Effects{*made});
    openBrowser(Tab::kAllEffectsTab);
    auto* all = visible<PostProcessesListVC>();
    EXPECT_EQ(all->table_view()->rowHeight(), 141);
    SelectPostProcessCell& cell = cellAt(*all, 0);
    EXPECT_EQ(cell.pp_index()->text(), "60");
    EXPECT_EQ(cell.pp_name()->text(), (*made)->get_display_name());
    EXPECT_EQ(cell.lbl_category()->text(), std::string(row->category));
    ASSERT_TRUE(cell.img_view()->image());
    EXPECT_EQ(cell.img_view()->image()->size(), (*made)->get_preview_image()->size());
    EXPECT_EQ(cell.img_view()->borderColor(), ui::Color::rgba(0.16f, 0.16f, 0.16f, 1));
}

// A long name stops before the favourite star: it shrinks, and what still
// does not fit ends in an ellipsis; no letter is drawn under the star.
TEST_F(EffectListsTest, ALongNameStopsBeforeTheStar)
{
    const std::vector<std::string> longNames = {"Atlantic Beach", "Rainbow Palette 1", "Symmetry Horizontal",
                                                "Brush Strokes Impressionist Wide"};
    std::vector<kvc_test::FakeRow> rows;
    for (const std::string& name : longNames)
        rows.push_back({name, "Artistic Long Category"});
    owner = std::make_shared<browser_test::RecordingOwner>(kvc_test::fakeCatalogue(rows));
    openBrowser(Tab::kAllEffectsTab);
    auto* all = visible<PostProcessesListVC>();
    screenshot();
    for (int row = 0; row < int(longNames.size()); ++row) {
        SCOPED_TRACE(longNames[size_t(row)]);
        SelectPostProcessCell& cell = cellAt(*all, row);
        const ui::Button& star = *cell.btn_add_to_fav();
        const ui::Rect starShown = star.convertRectToView(star.bounds(), &cell);
        for (const ui::Label* text : {cell.pp_name(), cell.lbl_category()}) {
            const ui::Rect drawn = text->textRectForBounds(text->bounds(), text->numberOfLines());
            const ui::Rect shown = text->convertRectToView(drawn, &cell);
            EXPECT_LT(shown.maxX(), starShown.minX()) << text->text();
        }
        // Shrunk before cut, and never below a readable size.
        const ui::Font drawnFont = cell.pp_name()->fontToDraw();
        EXPECT_GE(drawnFont.size, 12);
        if (gfx::sizeWithFont(longNames[size_t(row)], cell.pp_name()->font()).width >
            cell.pp_name()->bounds().width()) {
            EXPECT_LT(drawnFont.size, cell.pp_name()->font().size);
        }
    }
}

// A swipe's Hide button takes the row's right end: the name and the category
// stop before it (a long name shrinks, then ends in an ellipsis), and have
// their room back once the button goes.
TEST_F(EffectListsTest, TheSwipesHideButtonLeavesTheNameAndCategoryClear)
{
    owner = std::make_shared<browser_test::RecordingOwner>(
        kvc_test::fakeCatalogue({{"Horizontal Blur", "Blur"}, {"Brush Strokes Impressionist Wide", "Artistic Long"}}));
    openBrowser(Tab::kAllEffectsTab);
    auto* all = visible<PostProcessesListVC>();
    for (int row = 0; row < 2; ++row) {
        SelectPostProcessCell& cell = cellAt(*all, row);
        SCOPED_TRACE(cell.pp_name()->text());
        const ui::Float roomBefore = cell.pp_name()->bounds().width();
        const ui::Point centre = driver.centerOf(cell);
        driver.drag(centre, {centre.x - 150, centre.y});
        settle();
        const ui::Button* hide = cell.deleteConfirmationButton();
        ASSERT_TRUE(hide) << "the swipe shows no Hide button";
        EXPECT_EQ(hide->currentTitle(), "Hide");
        const ui::Rect hideShown = hide->convertRectToView(hide->bounds(), nullptr);
        for (const ui::Label* text : {cell.pp_name(), cell.pp_name_selected(), cell.lbl_category()})
            EXPECT_FALSE(text->convertRectToView(text->bounds(), nullptr).intersects(hideShown)) << text->text();
        screenshot("row" + std::to_string(row));
        driver.tap(ui::Point(centre.x - 100, centre.y));
        settle();
        ASSERT_FALSE(cell.showingDeleteConfirmation());
        EXPECT_EQ(cell.pp_name()->bounds().width(), roomBefore);
    }
}

// A category's first effect follows its bar at once: no empty band above it.
TEST_F(EffectListsTest, ACategorysFirstEffectStandsRightUnderItsBar)
{
    PostProcessesListVC& effects = openCategory("Light");
    settle();
    screenshot();
    const ui::Label& title = *effects.title_label();
    ui::TableView& table = *effects.table_view();
    const ui::Rect firstRow =
        table.convertRectToView(table.rectForRowAtIndexPath(ui::IndexPath::forRow(0, 0)), effects.view().get());
    EXPECT_EQ(firstRow.minY(), title.frame().maxY());
    // Every opaque thing between the bar and the first row would show in its colour.
    for (const ui::ViewRef& part : effects.view()->subviews()) {
        if (part.get() == &table || !ui::HeadlessDriver::isVisible(*part))
            continue;
        const ui::Rect frame = part->frame();
        EXPECT_FALSE(frame.minY() >= title.frame().maxY() && frame.minY() < firstRow.minY())
            << "a band at " << frame.minY();
    }
}

TEST_F(EffectListsTest, ChoosingAnEffectTellsTheOtherListsAndPreviewsItOnTheNextTurn)
{
    std::shared_ptr<PostProcess> announced;
    int announcements = 0;
    auto token = fnd::NotificationCenter::defaultCenter().observe(
        kPostProcessesPresetsCellNeedDeselectAll, nullptr, [&](const fnd::Notification& n) {
            ++announcements;
            announced = n.userObject<PostProcess>(kPostProcessFilter);
        });
    openBrowser(Tab::kAllEffectsTab);
    auto* all = visible<PostProcessesListVC>();
    const auto path = ui::IndexPath::forRow(1, 0);
    ASSERT_TRUE(all->tableViewWillSelectRowAtIndexPath(*all->table_view(), path));
    EXPECT_EQ(announcements, 1);
    ASSERT_TRUE(announced);
    EXPECT_EQ(announced->get_name(), "Glow");
    EXPECT_EQ(names(owner->ppList), names(all->filters()));
    EXPECT_TRUE(owner->calls.empty()) << "previewed before the next turn";
    driver.runUntilIdle();
    EXPECT_EQ(owner->calls, (std::vector<std::string>{"on_selected_pp Glow"}));
}

TEST_F(EffectListsTest, AListThatGoesFirstPreviewsNothing)
{
    openBrowser(Tab::kAllEffectsTab);
    visible<PostProcessesListVC>()->tableViewWillSelectRowAtIndexPath(*visible<PostProcessesListVC>()->table_view(),
                                                                      ui::IndexPath::forRow(0, 0));
    std::weak_ptr<SelectPostProcessVC> gone = browser;
    driver.setRootViewController(std::make_shared<ui::ViewController>());
    browser.reset();
    ASSERT_TRUE(gone.expired());
    driver.runUntilIdle();
    EXPECT_TRUE(owner->calls.empty());
}

TEST_F(EffectListsTest, ReorderingStoresWeightsForFavoritesAndCategoriesOnly)
{
    const auto effects = owner->queries.effects();
    for (const char* name : {"Sepia", "Glow", "Invert", "Blur"})
        effectNamed(effects, name)->set_fav(true);

    openBrowser(Tab::kFavoritesTab);
    auto* favorites = visible<PostProcessesListVC>();
    favorites->tableViewMoveRowAtIndexPath(*favorites->table_view(), ui::IndexPath::forRow(3, 0),
                                           ui::IndexPath::forRow(0, 0));
    EXPECT_EQ(names(favorites->filters()), (std::vector<std::string>{"Blur", "Sepia", "Glow", "Invert"}));
    std::vector<unsigned> weights;
    for (const auto& effect : favorites->filters())
        weights.push_back(effect->weight());
    EXPECT_EQ(weights, (std::vector<unsigned>{1, 2, 3, 4}));
    EXPECT_EQ(names(owner->get_pp_only_favorites(true)), names(favorites->filters()));

    browser->selectAllEffects();
    auto* all = visible<PostProcessesListVC>();
    all->tableViewMoveRowAtIndexPath(*all->table_view(), ui::IndexPath::forRow(5, 0), ui::IndexPath::forRow(0, 0));
    EXPECT_EQ(all->filters().front()->get_name(), "Noise");
    EXPECT_EQ(effectNamed(effects, "Noise")->weightInCategory(), effectNamed(effects, "Frame")->weightInCategory());
    all->reloadData();
    EXPECT_EQ(names(all->filters()), (std::vector<std::string>{"Sepia", "Glow", "Invert", "Blur", "Frame", "Noise"}));

    PostProcessesListVC& tone = openCategory("Tone");
    EXPECT_EQ(names(tone.filters()), (std::vector<std::string>{"Sepia", "Invert", "Noise"}));
    tone.tableViewMoveRowAtIndexPath(*tone.table_view(), ui::IndexPath::forRow(2, 0), ui::IndexPath::forRow(0, 0));
    EXPECT_EQ(effectNamed(effects, "Noise")->weightInCategory(), 1u);
    EXPECT_EQ(effectNamed(effects, "Sepia")->weightInCategory(), 2u);
    EXPECT_EQ(effectNamed(effects, "Invert")->weightInCategory(), 3u);
    EXPECT_EQ(names(owner->get_filters_for_category("Tone")), (std::vector<std::string>{"Noise", "Sepia", "Invert"}));
}

TEST_F(EffectListsTest, HidingTheLastFavoriteEmptiesTheListButKeepsTheFlag)
{
    auto glow = effectNamed(owner->queries.effects(), "Glow");
    glow->set_fav(true);
    openBrowser(Tab::kFavoritesTab);
    auto* favorites = visible<PostProcessesListVC>();
    EXPECT_TRUE(favorites->help_label()->isHidden());
    favorites->edit();
    ASSERT_TRUE(favorites->table_view()->isEditing());
    settle();
    SelectPostProcessCell& cell = cellAt(*favorites, 0);
    ASSERT_TRUE(driver.tap(cell.editingControl()));
    ASSERT_TRUE(cell.showingDeleteConfirmation());
    EXPECT_EQ(cell.deleteConfirmationButton()->currentTitle(), "Hide");
    ASSERT_TRUE(driver.tap(cell.deleteConfirmationButton()));
    settle();

    EXPECT_TRUE(favorites->filters().empty());
    EXPECT_FALSE(favorites->table_view()->isEditing());
    EXPECT_FALSE(favorites->edit_button()->isEnabled());
    EXPECT_TRUE(favorites->help_label()->isHidden()) << "shown only at the next reload";
    favorites->reloadData();
    EXPECT_FALSE(favorites->help_label()->isHidden());
    EXPECT_TRUE(glow->isHidden());
    EXPECT_TRUE(glow->favorite());
    EXPECT_FALSE(effectNamed(owner->get_pp_only_favorites(false), "Glow"));
    EXPECT_FALSE(effectNamed(owner->get_filters_for_category("Light"), "Glow"));
}

TEST_F(EffectListsTest, TheStarTogglesTheFavoriteAndItsLook)
{
    openBrowser(Tab::kAllEffectsTab);
    SelectPostProcessCell& cell = cellAt(*visible<PostProcessesListVC>(), 0);
    EXPECT_FALSE(cell.btn_add_to_fav()->isSelected());
    ASSERT_TRUE(driver.tap(cell.btn_add_to_fav()));
    EXPECT_TRUE(cell.pp()->favorite());
    EXPECT_TRUE(cell.btn_add_to_fav()->isSelected());
    ASSERT_TRUE(driver.tap(cell.btn_add_to_fav()));
    EXPECT_FALSE(cell.pp()->favorite());
    EXPECT_FALSE(cell.btn_add_to_fav()->isSelected());
}

TEST_F(EffectListsTest, ASwipeDuringAPreviewLeavesThePreviewWithoutReloading)
{
    openBrowser(Tab::kAllEffectsTab);
    auto* all = visible<PostProcessesListVC>();
    auto path = ui::IndexPath::forRow(0, 0);
    all->tableViewWillSelectRowAtIndexPath(*all->table_view(), path);
    all->table_view()->selectRowAtIndexPath(path, false, ui::TableViewScrollPosition::None);
    owner->currentTool = SelectPostProcessVCOwner::kEffectPreviewTool;
    owner->calls.clear();
    SelectPostProcessCell& cell = cellAt(*all, 0);
    const ui::Point centre = driver.centerOf(cell);
    std::shared_ptr<ui::TableViewCell> before = all->table_view()->cellForRowAtIndexPath(path);
    driver.drag(centre, {centre.x - 150, centre.y});
    EXPECT_EQ(owner->calls, (std::vector<std::string>{"setTool 0"}));
    EXPECT_EQ(all->table_view()->cellForRowAtIndexPath(path), before);
    EXPECT_TRUE(before->showingDeleteConfirmation()) << "the swiped row lost its control";
    EXPECT_EQ(all->table_view()->indexPathForSelectedRow(), path) << "the list was reloaded";
}

TEST_F(EffectListsTest, ReopeningOnCategoriesGoesBackIntoTheRememberedCategory)
{
    PostProcessesListVC& tone = openCategory("Tone");
    EXPECT_EQ(tone.style(), PostProcessesListVC::kStyleCategory);
    const auto remembered = browser->getVisibleRowIndexPath();
    ASSERT_TRUE(remembered);
    EXPECT_EQ(owner->categorySelected, std::optional<std::string>("Tone"));

    auto reopened = std::make_shared<SelectPostProcessVC>();
    reopened->setKestrova_vc(owner);
    reopened->setSelectedTabIndex(Tab::kCategoriesTab);
    reopened->scrollToIndexPath(remembered);
    browser = reopened;
    driver.setRootViewController(reopened);
    auto* navigation = dynamic_cast<ui::NavigationController*>(reopened->tabbar_vc()->selectedViewController());
    ASSERT_TRUE(navigation);
    ASSERT_EQ(navigation->viewControllers().size(), 2u);
    EXPECT_FALSE(navigation->isTransitioning()) << "reopened with an animation";
    auto* effects = dynamic_cast<PostProcessesListVC*>(navigation->topViewController());
    ASSERT_TRUE(effects);
    EXPECT_EQ(effects->title(), "Tone");
    EXPECT_FALSE(owner->categorySelected);
}

TEST_F(EffectListsTest, ARememberedCategoryThatIsGoneIsLoggedAndOpensNothing)
{
    owner->categorySelected = "Vanished";
    testing_support::LogCapture log;
    browser = std::make_shared<SelectPostProcessVC>();
    browser->setKestrova_vc(owner);
    browser->setSelectedTabIndex(Tab::kCategoriesTab);
    browser->scrollToIndexPath(ui::IndexPath::forRow(0, 0));
    show(browser);
    EXPECT_TRUE(log.contains("Caught ")) << log.text();
    EXPECT_TRUE(log.contains("Vanished")) << log.text();
    auto* navigation = dynamic_cast<ui::NavigationController*>(browser->tabbar_vc()->selectedViewController());
    EXPECT_EQ(navigation->viewControllers().size(), 1u);
}

}  // namespace
