// The preview toolbar beside the side panel's browser: its Back and Forward
// go through the effects of the list being browsed, and a list keeps its
// last row clear of the toolbar, which lies over the lists' foot.

#include "PresetScreenTest.h"

#include <algorithm>

namespace {

using kestrova_test::makePreset;
using kestrova_test::manager;
using kestrova_test::PresetScreenTest;

class PreviewToolbarOverBrowserTest : public PresetScreenTest {};

// A preset is no step of an effect list: its toolbar neither shows nor offers
// Back or Forward, whether the toolbar opens for the preset or an effect's
// toolbar takes it over; the next effect has them again.
TEST_F(PreviewToolbarOverBrowserTest, APresetsToolbarOffersNoBackOrForward)
{
    auto c = screenWithPhoto();
    manager().addPreset(makePreset("Inverted", {{"Invert Image"}}));
    const auto anArrowOffered = [&] {
        const FilterPreviewVC& toolbar = *c->filter_preview_vc();
        const ui::Button* arrows[] = {toolbar.m_back_button.get(), toolbar.m_forward_button.get()};
        return std::any_of(std::begin(arrows), std::end(arrows), [](const ui::Button* arrow) {
            return ui::HeadlessDriver::isVisible(*arrow) || arrow->isEnabled();
        });
    };

    tapRow(showTab(*c, Tab::kPresetsTab), 0);
    ASSERT_TRUE(waitForPreview(*c));
    ASSERT_TRUE(c->filter_preview_vc()->isPresetPreview());
    EXPECT_FALSE(anArrowOffered()) << "a toolbar opened for the preset";

    tapRow(showTab(*c, Tab::kAllEffectsTab), 0);
    ASSERT_TRUE(waitForPreview(*c));
    ASSERT_FALSE(c->filter_preview_vc()->isPresetPreview());
    EXPECT_TRUE(ui::HeadlessDriver::isVisible(*c->filter_preview_vc()->m_back_button));
    EXPECT_TRUE(ui::HeadlessDriver::isVisible(*c->filter_preview_vc()->m_forward_button));

    tapRow(showTab(*c, Tab::kPresetsTab), 0);
    ASSERT_TRUE(waitForPreview(*c));
    ASSERT_TRUE(c->filter_preview_vc()->isPresetPreview());
    EXPECT_FALSE(anArrowOffered()) << "an effect's toolbar taken over by the preset";
}

// A category opened while the toolbar shows (its list shown only then) ends,
// scrolled to the end by the wheel, with its last row whole above the toolbar.
TEST_F(PreviewToolbarOverBrowserTest, AListOpenedUnderTheToolbarEndsWithItsLastRowAboveIt)
{
    auto c = screenWithPhoto();
    ASSERT_TRUE(driver.tap(driver.findByAccessibilityLabel("Categories")));
    settle();
    ASSERT_TRUE(tapTitled("Art"));
    auto* art = dynamic_cast<BrowserTabListVC*>(c->spp_vc()->visibleList());
    ASSERT_TRUE(art);
    ASSERT_TRUE(driver.tap(art->table_view()->cellForRowAtIndexPath(ui::IndexPath::forRow(0, 0)).get()));
    ASSERT_TRUE(waitForPreview(*c));
    settle();
    ui::View* back = buttonIn(*c->spp_vc()->view(), "Back");
    ASSERT_TRUE(back) << "the browser's way back to its categories";
    ASSERT_TRUE(driver.tap(back));
    settle();
    ASSERT_TRUE(tapTitled("Blur"));
    auto* blur = dynamic_cast<BrowserTabListVC*>(c->spp_vc()->visibleList());
    ASSERT_TRUE(blur);
    ASSERT_EQ(blur->title(), "Blur");

    ui::TableView& table = *blur->table_view();
    const ui::Rect shown = table.convertRectToView(table.bounds(), nullptr);
    const auto lastRow = ui::IndexPath::forRow(table.numberOfRowsInSection(0) - 1, 0);
    ASSERT_GT(table.rectForRowAtIndexPath(lastRow).maxY(), shown.height()) << "a list long enough to scroll";
    for (int notch = 0; notch < 100 && driver.turnWheel({shown.midX(), shown.midY()}, 0, -1); ++notch) {}
    settle();
    const ui::Rect row = table.convertRectToView(table.rectForRowAtIndexPath(lastRow), nullptr);
    const ui::View& toolbar = *c->filter_preview_vc()->view();
    EXPECT_LE(row.maxY(), toolbar.convertRectToView(toolbar.bounds(), nullptr).minY());
    EXPECT_GE(row.minY(), shown.minY());
}

}  // namespace
