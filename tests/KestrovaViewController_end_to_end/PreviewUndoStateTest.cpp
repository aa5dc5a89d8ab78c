// The toolbar's Undo while an effect or a preset is tried: on whenever a
// preview toolbar shows (Undo then takes the preview back), else as the
// history says, whichever way the screen got there.

#include "PresetScreenTest.h"

#include <functional>

namespace {

using kestrova_test::makePreset;
using kestrova_test::manager;
using kestrova_test::PresetScreenTest;
using kestrova_test::Step;

class PreviewUndoStateTest : public PresetScreenTest {
protected:
    void tapToolbarButton(KestrovaViewController& c, const std::string& title)
    {
        ASSERT_TRUE(c.filter_preview_vc()) << "no preview toolbar for " << title;
        ASSERT_TRUE(driver.tap(buttonIn(*c.filter_preview_vc()->view(), title))) << title;
        ASSERT_TRUE(waitFor([&] { return !c.filter_preview_vc() || c.filter_preview_vc()->havePreview(); }));
        settle();
    }
    void cancelToolbar(KestrovaViewController& c)
    {
        ASSERT_TRUE(driver.tap(buttonIn(*c.filter_preview_vc()->view(), "Cancel")));
        settle();
        ASSERT_FALSE(c.filter_preview_vc());
    }
    void choosePreset(KestrovaViewController& c)
    {
        BrowserTabListVC& list = showTab(c, Tab::kPresetsTab);
        tapRow(list, 0);
        ASSERT_TRUE(waitFor([&] { return c.filter_preview_vc() && c.filter_preview_vc()->havePreview(); }));
        settle();
    }
    void applyAndUndo(KestrovaViewController& c)
    {
        ASSERT_NO_FATAL_FAILURE(previewFirstEffect(c));
        ASSERT_TRUE(tapTitled("Apply"));
        ASSERT_TRUE(waitFor([&] { return c.cur_undo_img() == 1 && !c.filter_preview_vc(); }));
        driver.advance(1);
        settle();
        ASSERT_TRUE(driver.tap(c.m_undo_button()));
        driver.advance(1);
        settle();
        ASSERT_EQ(c.cur_undo_img(), 0);
    }
};

// At the photo as loaded (nothing to undo beneath), Undo is on exactly while
// a preview toolbar shows, for every way there and back.
TEST_F(PreviewUndoStateTest, UndoFollowsTheToolbarAloneAtTheFirstStep)
{
    using Way = std::function<void(KestrovaViewController&)>;
    struct Case {
        const char* way;
        Way reach;
        bool toolbarShown;
    };
    const Case cases[] = {
        {"an effect tapped on a fresh photo", [this](KestrovaViewController& c) { previewFirstEffect(c); }, true},
        {"an effect tapped after an apply and its undo",
         [this](KestrovaViewController& c) {
             applyAndUndo(c);
             previewFirstEffect(c);
         },
         true},
        {"Forward in the toolbar",
         [this](KestrovaViewController& c) {
             previewFirstEffect(c);
             tapToolbarButton(c, "Forward");
         },
         true},
        {"Forward then Back in the toolbar",
         [this](KestrovaViewController& c) {
             previewFirstEffect(c);
             tapToolbarButton(c, "Forward");
             tapToolbarButton(c, "Back");
         },
         true},
        {"the toolbar's Cancel",
         [this](KestrovaViewController& c) {
             previewFirstEffect(c);
             cancelToolbar(c);
         },
         false},
        {"an effect tapped after the toolbar's Cancel",
         [this](KestrovaViewController& c) {
             previewFirstEffect(c);
             cancelToolbar(c);
             previewFirstEffect(c);
         },
         true},
        {"a preset chosen on a fresh photo", [this](KestrovaViewController& c) { choosePreset(c); }, true},
        {"a preset chosen after the toolbar's Cancel",
         [this](KestrovaViewController& c) {
             previewFirstEffect(c);
             cancelToolbar(c);
             choosePreset(c);
         },
         true},
        {"a preset chosen after an effect's toolbar was cancelled and an apply undone",
         [this](KestrovaViewController& c) {
             applyAndUndo(c);
             previewFirstEffect(c);
             cancelToolbar(c);
             choosePreset(c);
         },
         true},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.way);
        SetUp();
        manager().addPreset(makePreset("Inverted", {Step{"Invert Image"}}));
        auto c = screenWithPhoto();
        ASSERT_NO_FATAL_FAILURE(tc.reach(*c));
        ASSERT_EQ(c->cur_undo_img(), 0);
        EXPECT_EQ(c->filter_preview_vc() != nullptr, tc.toolbarShown);
        EXPECT_EQ(c->m_undo_button()->isEnabled(), tc.toolbarShown);
        if (tc.toolbarShown) {
            // And Undo does what it says: the preview goes, the step stays.
            ASSERT_TRUE(driver.tap(c->m_undo_button()));
            settle();
            EXPECT_FALSE(c->filter_preview_vc());
            EXPECT_EQ(c->cur_undo_img(), 0);
            EXPECT_FALSE(driver.visibleAlert());
            EXPECT_FALSE(c->m_undo_button()->isEnabled());
        }
        driver.setRootViewController(nullptr);
        TearDown();
    }
}

}  // namespace
