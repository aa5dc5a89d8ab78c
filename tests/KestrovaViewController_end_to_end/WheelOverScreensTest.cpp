// The desktop's wheel over the editor's screens, reached by taps from the
// start screen and turned as the window front end turns it (the X server's
// wheel buttons as SDL reports them): each turn scrolls or zooms what is
// under the pointer, or nothing, and never taps, presses or previews.

#include "PhotoPickerByTaps.h"
#include "ServiceShareTest.h"
#include "SignedInTwitter.h"

#include "Controls/VTSlider.h"
#include "PostProcess/PostProcess.h"
#include "Select-PP-Categories-Presets/BrowserTabListVC.h"
#include "Select-PP-Categories-Presets/SelectPostProcessVC.h"

#include "uikit/PopoverController.h"
#include "uikit/TextView.h"

#include "foundation/NotificationCenter.h"

#include <functional>

namespace {

// What SDL reports for the X server's wheel buttons 5, 4 and 7.
struct Turn {
    const char* what;
    ui::Float x, y;
};
constexpr Turn kDown{"down", 0, -1}, kUp{"up", 0, 1}, kAcross{"sideways", 1, 0};

class WheelOverScreensTest : public kestrova_test::ServiceShareTest {
protected:
    void SetUp() override
    {
        ServiceShareTest::SetUp();
        defaults().setBool(false, "OptionsViewControllerShowSqareCropKey");
        // A library of more pictures than the grid shows at once.
        kestrova_test::fillPictures(kPictures);
        endObservation = fnd::NotificationCenter::defaultCenter().observe(
            kPostProcessEndProcessNotification, nullptr, [this](const fnd::Notification&) { ++runsEnded; });
    }
    void TearDown() override
    {
        settle();
        for (const auto& popover : ui::PopoverController::visiblePopovers())
            popover->dismissPopoverAnimated(false);
        endObservation = {};
        ServiceShareTest::TearDown();
    }

    bool tapLabelled(const std::string& label) { return driver.tap(driver.findByAccessibilityLabel(label)); }

    // One target under the wheel: where to turn it, what it moves, and what
    // a tap, press or preview would have changed.
    struct Target {
        std::string what;
        ui::Point at;
        std::function<ui::Float()> measure;
        std::function<bool()> untouched;
        // The sign of the change each turn makes: down, up, sideways.
        std::vector<std::pair<Turn, int>> turns;
    };
    void check(const Target& target)
    {
        SCOPED_TRACE(target.what);
        for (const auto& [turn, sign] : target.turns) {
            SCOPED_TRACE(turn.what);
            const ui::Float before = target.measure();
            EXPECT_EQ(driver.turnWheel(target.at, turn.x, turn.y), sign != 0);
            const ui::Float after = target.measure();
            if (sign > 0)
                EXPECT_GT(after, before);
            else if (sign < 0)
                EXPECT_LT(after, before);
            else
                EXPECT_EQ(after, before);
            // A single tap on the picture acts 0.2 s after it; a slider's
            // preview once its moves pause.
            driver.advance(1);
            EXPECT_TRUE(target.untouched());
            EXPECT_EQ(driver.window().activeTouchCount(), 0u);
        }
    }

    ui::TableView* listTable(KestrovaViewController& c)
    {
        auto* list = dynamic_cast<BrowserTabListVC*>(c.spp_vc()->visibleList());
        return list ? list->table_view() : nullptr;
    }

    static constexpr int kPictures = 48;
    int runsEnded = 0;
    fnd::ObservationToken endObservation;
};

TEST_F(WheelOverScreensTest, EachTurnScrollsOrZoomsWhatIsUnderThePointerAndNeverTapsPressesOrPreviews)
{
    auto c = showMainScreen();

    // The album grid, in the picker's popover.
    svc::PhotoGridViewController* grid = kestrova_test::openPicturesGrid(driver, *c, kPictures);
    ASSERT_TRUE(grid);
    ui::ScrollView* gridScroll = dynamic_cast<ui::ScrollView*>(grid->tiles()[5]->superview());
    ASSERT_TRUE(gridScroll);
    check({"the album grid",
           driver.centerOf(*grid->tiles()[5]),
           [&] { return gridScroll->contentOffset().y; },
           [&] { return !c->selected_image() && c->picker()->topViewController() == grid; },
           {{kDown, 1}, {kUp, -1}, {kAcross, 0}}});

    // A picked photo: the browser's effect list stands beside it.
    ASSERT_TRUE(driver.tap(grid->tiles()[0].get()));
    ASSERT_TRUE(testing_support::waitInRealTime(
        driver, [&] { return c->selected_image() != nullptr; }, 30));
    // The screen takes touches again a moment after the photo is in.
    driver.advance(1);
    settle();
    ASSERT_TRUE(tapLabelled("All Effects"));
    settle();
    ui::TableView* effects = listTable(*c);
    ASSERT_TRUE(effects);
    ui::View* firstRow = effects->cellForRowAtIndexPath(ui::IndexPath::forRow(0, 0)).get();
    ASSERT_TRUE(firstRow);
    check({"the effect list",
           driver.centerOf(*firstRow),
           [&] { return effects->contentOffset().y; },
           [&] { return !c->filter_preview_vc() && runsEnded == 0 && listTable(*c) == effects; },
           {{kDown, 1}, {kUp, -1}, {kAcross, 0}}});

    // The categories, with the pointer on one of them: it does not open.
    ASSERT_TRUE(tapLabelled("Categories"));
    settle();
    ui::TableView* categories = listTable(*c);
    ASSERT_TRUE(categories && categories != effects);
    ui::View* category = categories->cellForRowAtIndexPath(ui::IndexPath::forRow(2, 0)).get();
    ASSERT_TRUE(category);
    check({"a table (the categories)",
           driver.centerOf(*category),
           [&] { return categories->contentOffset().y; },
           [&] { return listTable(*c) == categories && !c->filter_preview_vc(); },
           {{kDown, 1}, {kUp, -1}, {kAcross, 0}}});

    // The photo zooms about the pointer, out no further than its fit, where
    // it starts; a tap would hide the toolbars.
    const ui::Rect picture = shownPicture(*c);
    check({"the photo",
           ui::Point(picture.midX(), picture.midY()),
           [&] { return c->iv()->scale(); },
           [&] { return !c->root_toolbars_hidden() && !c->filter_preview_vc(); },
           {{kDown, 0}, {kUp, 1}, {kDown, -1}, {kAcross, 0}}});

    // A slider of the preview toolbar neither scrolls nor zooms: nothing moves.
    ASSERT_NO_FATAL_FAILURE(previewFirstEffect(*c));
    const int previews = runsEnded;
    auto* slider = driver.findOfType<VTSlider>(
        [&](const VTSlider& s) { return s.isDescendantOfView(c->filter_preview_vc()->view().get()); });
    ASSERT_TRUE(slider);
    check({"a slider",
           driver.centerOf(*slider->thumb_view()),
           [&] { return slider->value(); },
           [&] { return runsEnded == previews && c->filter_preview_vc() != nullptr; },
           {{kDown, 0}, {kUp, 0}, {kAcross, 0}}});
    EXPECT_FALSE(waitFor([&] { return runsEnded != previews; }, 1)) << "no preview ran again";
    ASSERT_TRUE(driver.pressKey(ui::KeyPress{"Escape"}));
    settle();
}

TEST_F(WheelOverScreensTest, ATextViewScrollsByLinesAndItsCaretStays)
{
    const auto service = testing_support::TwitterFakeService::start();
    const std::shared_ptr<VTTwitterShareManager> twitter = kestrova_test::signInTwitterAsTheFakeUser();
    const auto editor = tweetFromRecommend(*twitter);
    ASSERT_TRUE(editor) << "the message editor";
    driver.finishAnimations();
    ui::TextView* message = editor->descriptionTextView();
    ASSERT_TRUE(message);
    // A message of more lines than its view shows, typed over the default
    // one (a tweet's length at most).
    ASSERT_TRUE(driver.tap(message));
    driver.pressKey(ui::KeyPress{"A", false, true});
    for (int line = 0; line < 20; ++line)
        driver.type("\nok");
    settle();
    driver.window().layoutIfNeeded();
    ASSERT_GT(message->contentSize().height, message->bounds().height()) << message->text();
    const ui::TextRange caret = message->selectedRange();
    check({"a text view",
           driver.centerOf(*message),
           [&] { return message->contentOffset().y; },
           [&] { return message->selectedRange() == caret && message->isFirstResponder() && !driver.visibleAlert(); },
           {{kDown, 1}, {kUp, -1}, {kAcross, 0}}});
    EXPECT_TRUE(service->requestsTo("/1/statuses/update.json").empty()) << "nothing was posted";
    // Escape is the editor's Cancel: the share manager lets it go.
    ASSERT_TRUE(driver.pressKey(ui::KeyPress{"Escape"}));
    EXPECT_TRUE(waitInRealTime([&] { return !twitter->likePreUploadingViewController(); }));
    EXPECT_TRUE(waitInRealTime([&] { return !screen->presentedViewController(); }));
}

}  // namespace
