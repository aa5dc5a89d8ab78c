// The preview toolbar beside the side panel's browser: its Back and Forward
// go through the effects of the list being browsed.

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

}  // namespace
