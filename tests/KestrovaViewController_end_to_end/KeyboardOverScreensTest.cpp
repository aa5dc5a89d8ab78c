// The keyboard over the editor's screens, reached by taps: the size keypad
// takes digits and editing keys, Escape closes exactly the layer in front
// (an alert, a popover, the share chooser, a modal screen, a menu, a dialog,
// the preview toolbar) and Enter takes an alert's or a form's default; the
// desktop's undo, redo and quit keys press the toolbar's buttons and close
// the window.

#include "PhotoPickerByTaps.h"

#include "NumericKeyboard/VTNumericKeyboardWithControlsViewController.h"
#include "Select-PP-Categories-Presets/CustomPresetsManager.h"
#include "Select-PP-Categories-Presets/SelectPostProcessVC.h"
#include "ShareManager/VTShareManager.h"
#include "SquareImageMaker/SquareImageMakerController.h"

#include "network/RoutingTableProvider.h"

#include "uikit/Application.h"
#include "uikit/PopoverController.h"

#include <functional>

namespace {

using kestrova_test::MainScreenTest;

class KeyboardOverScreensTest : public MainScreenTest {
protected:
    void SetUp() override
    {
        MainScreenTest::SetUp();
        kestrova_test::fillPictures(2);
        // Facebook set up (on a closed port): its consent comes first.
        testing_support::writeSettingsFile("facebook_app_id = 123456789012\nfacebook_graph_host = 127.0.0.1:9\n"
                                           "facebook_web_host = 127.0.0.1:9\n");
        // Online: the start screen's Facebook asks for its consent first.
        net::RoutingTableProvider::setCurrent(network);
        defaults().setBool(true, kShowVorteskaAlert);
    }
    void TearDown() override
    {
        settle();
        for (const auto& popover : ui::PopoverController::visiblePopovers())
            popover->dismissPopoverAnimated(false);
        MainScreenTest::TearDown();
        net::RoutingTableProvider::setCurrent(nullptr);
    }

    bool press(const std::string& key)
    {
        const bool taken = driver.pressKey(ui::KeyPress{key});
        settle();
        return taken;
    }
    bool tapLabelled(const std::string& label)
    {
        const bool tapped = driver.tap(driver.findByAccessibilityLabel(label));
        settle();
        return tapped;
    }
    // The first picture of the library, picked by taps (through the square
    // maker when it is on).
    void pickByTaps(KestrovaViewController& c)
    {
        svc::PhotoGridViewController* grid = kestrova_test::openPicturesGrid(driver, c, 2);
        ASSERT_TRUE(grid);
        ASSERT_TRUE(driver.tap(grid->tiles()[0].get()));
        ASSERT_TRUE(testing_support::waitInRealTime(
            driver, [&] { return c.selected_image() || c.squareImageMakerController(); }, 30));
        // The screen takes touches again a moment after the photo is in.
        driver.advance(1);
        settle();
    }
    // The start screen's Facebook: the consent alert, Deny and Ok.
    void openConsent(KestrovaViewController&)
    {
        ASSERT_TRUE(tapTitled("Facebook"));
        ASSERT_TRUE(driver.visibleAlert());
        ASSERT_EQ(driver.visibleAlert()->title(), "Info");
    }
    bool startScreenShown(KestrovaViewController& c) { return c.start_view()->alpha() == 1; }
    // A photo with the first effect applied by the preview toolbar's Apply:
    // one undo step.
    void applyFirstEffect(KestrovaViewController& c)
    {
        pickByTaps(c);
        previewFirstEffect(c);
        ASSERT_TRUE(tapTitled("Apply"));
        ASSERT_TRUE(waitFor([&] { return c.cur_undo_img() == 1 && !c.filter_preview_vc(); }));
        driver.advance(1);
        settle();
    }
    static bool previewShown(KestrovaViewController& c)
    {
        return c.filter_preview_vc() && c.iv()->image() != c.selected_image();
    }

    static net::IPAddress ip(const char* text) { return *net::IPAddress::parse(text); }
    std::shared_ptr<net::FixedRoutingTable> network = std::make_shared<net::FixedRoutingTable>(
        net::RoutingTable{{{"lo", true, true, {{ip("127.0.0.1"), 8}}}, {"eth0", true, false, {{ip("192.0.2.10"), 24}}}},
                          {{ip("0.0.0.0"), 0, "eth0"}}});
};

TEST_F(KeyboardOverScreensTest, TheResizeFieldTakesDigitsEditingKeysEnterAndEscape)
{
    struct Case {
        const char* what;
        std::vector<std::string> keys;  // a key, or text to type after "type:"
        ui::Size fields;
        ui::Size picture;  // after the last key
    };
    const Case cases[] = {
        {"four Backspaces, 1000, Enter",
         {"Backspace", "Backspace", "Backspace", "Backspace", "type:1000", "Return"},
         {1000, 750},
         {1000, 750}},
        {"the caret moved left: a digit replaced in the middle",
         {"Left", "Left", "Backspace", "type:6", "Return"},
         {1600, 1200},
         {1600, 1200}},
        {"Home, Delete and End: the first digit gone, one added at the end",
         {"Home", "Delete", "End", "type:0", "Return"},
         {2000, 1500},
         {2000, 1500}},
        {"letters are no size", {"type:x-", "Return"}, {1200, 900}, {1200, 900}},
        {"Escape leaves the tool and keeps the picture", {"Backspace", "type:5", "Escape"}, {1205, 903}, {1200, 900}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        auto screen = showMainScreen();
        defaults().setBool(false, "OptionsViewControllerShowSqareCropKey");
        pickByTaps(*screen);
        ASSERT_EQ(screen->selected_image()->size(), (ui::Size{1200, 900}));
        ASSERT_TRUE(tapLabelled("tools"));
        ASSERT_TRUE(tapLabelled("resize"));
        const auto keypad = screen->keyboardResizeController();
        ASSERT_TRUE(keypad);
        for (const std::string& key : c.keys) {
            if (key == "Return" || key == "Escape") {
                EXPECT_EQ(keypad->getSizeInFields(), c.fields);
            }
            if (key.starts_with("type:"))
                driver.type(key.substr(5));
            else
                press(key);
        }
        settle();
        EXPECT_EQ(screen->selected_image()->size(), c.picture);
        EXPECT_EQ(screen->tool(),
                  c.keys.back() == "Escape" ? KestrovaViewController::kToolNone : KestrovaViewController::kToolResize);
        TearDown();
    }
}

TEST_F(KeyboardOverScreensTest, EscapeClosesExactlyTheLayerInFrontAndEnterTakesTheDefault)
{
    struct Case {
        const char* what;
        // Opens the layers by taps; the key goes to the front one.
        std::function<void(KestrovaViewController&)> open;
        const char* key;
        // What must hold after the key: the front layer gone (or its
        // default taken) and the one beneath still there.
        std::function<bool(KestrovaViewController&)> after;
    };
    auto withPhoto = [this](KestrovaViewController& c) { pickByTaps(c); };
    auto previewOfTheFirstEffect = [this, withPhoto](KestrovaViewController& c) {
        withPhoto(c);
        previewFirstEffect(c);
    };
    // The preview over an applied effect, then the presets sheet's choice
    // `title` ("" for the sheet alone).
    auto presetsOverAPreview = [this](const std::string& title) {
        return [this, title](KestrovaViewController& c) {
            applyFirstEffect(c);
            previewFirstEffect(c);
            // The preview toolbar covers the browser's "+" row: the sheet
            // opens as a tap there does.
            c.spp_vc()->addPresetClick();
            settle();
            ASSERT_FLOAT_EQ(c.presetsActionSheetView()->alpha(), 1.0f);
            if (!title.empty()) {
                ASSERT_TRUE(tapTitled(title));
            }
        };
    };
    auto addNewPresetOverAPreview = [presetsOverAPreview](KestrovaViewController& c) {
        presetsOverAPreview("Save Applied Effects as Preset")(c);
        ASSERT_TRUE(c.editPresetViewController());
        ASSERT_EQ(c.editPresetViewController()->customNavigationBarTitle()->text(), "Add new Preset");
    };
    auto loadPresetCodeOverAPreview = [presetsOverAPreview](KestrovaViewController& c) {
        presetsOverAPreview("Load Preset by Code")(c);
        ASSERT_TRUE(c.presetsLoadViewController());
    };
    const Case cases[] = {
        {"an alert (Facebook's consent) over the start screen: Escape is its Deny",
         [this](KestrovaViewController& c) { openConsent(c); }, "Escape",
         [this](KestrovaViewController& c) {
             return !driver.visibleAlert() && defaults().boolForKey(kShowVorteskaAlert) && startScreenShown(c) &&
                 !c.presentedViewController();
         }},
        {"a popover (the photo library) over the start screen",
         [this](KestrovaViewController&) { ASSERT_TRUE(tapLabelled("library")); }, "Escape",
         [this](KestrovaViewController& c) {
             return ui::PopoverController::visiblePopovers().empty() && startScreenShown(c);
         }},
        {"the share chooser over the photo",
         [&](KestrovaViewController& c) {
             withPhoto(c);
             ASSERT_TRUE(tapLabelled("share"));
             ASSERT_TRUE(c.image_service_select_vc());
         },
         "Escape",
         [](KestrovaViewController& c) {
             return !c.image_service_select_vc() && !c.presentedViewController() && c.selected_image();
         }},
        {"a modal screen (the square maker): Escape is its Cancel",
         [&](KestrovaViewController& c) {
             defaults().setBool(true, "OptionsViewControllerShowSqareCropKey");
             withPhoto(c);
             ASSERT_TRUE(c.squareImageMakerController());
         },
         "Escape", [](KestrovaViewController& c) { return !c.squareImageMakerController() && !c.selected_image(); }},
        {"Enter on the square maker is its OK",
         [&](KestrovaViewController& c) {
             defaults().setBool(true, "OptionsViewControllerShowSqareCropKey");
             withPhoto(c);
             ASSERT_TRUE(c.squareImageMakerController());
         },
         "Return", [](KestrovaViewController& c) { return !c.squareImageMakerController() && c.selected_image(); }},
        {"the preview toolbar: Escape is its Cancel", previewOfTheFirstEffect, "Escape",
         [](KestrovaViewController& c) {
             return !c.filter_preview_vc() && c.iv()->image() == c.selected_image() && c.spp_vc();
         }},
        {"an alert over the share chooser: only the alert goes",
         [&](KestrovaViewController& c) {
             withPhoto(c);
             ASSERT_TRUE(tapLabelled("share"));
             ASSERT_TRUE(c.image_service_select_vc());
             // Flickr is not set up: an alert says so.
             ASSERT_TRUE(tapTitled("Flickr"));
             ASSERT_TRUE(driver.visibleAlert());
         },
         "Escape",
         [this](KestrovaViewController& c) {
             return !driver.visibleAlert() && c.image_service_select_vc() && c.selected_image();
         }},
        {"the Tools menu over a preview: Escape closes it and the preview stays",
         [&](KestrovaViewController& c) {
             previewOfTheFirstEffect(c);
             ASSERT_TRUE(tapLabelled("tools"));
             ASSERT_TRUE(c.isToolsMenuShown());
         },
         "Escape", [](KestrovaViewController& c) { return !c.isToolsMenuShown() && previewShown(c); }},
        {"the Open menu over a preview",
         [&](KestrovaViewController& c) {
             previewOfTheFirstEffect(c);
             ASSERT_TRUE(tapLabelled("open photo"));
             ASSERT_TRUE(c.isImportMenuShown());
         },
         "Escape", [](KestrovaViewController& c) { return !c.isImportMenuShown() && previewShown(c); }},
        {"the presets sheet over a preview: Escape is its Cancel", presetsOverAPreview(""), "Escape",
         [](KestrovaViewController& c) { return c.presetsActionSheetView()->alpha() == 0 && previewShown(c); }},
        {"\"Add new Preset\" over a preview: Escape is its Cancel", addNewPresetOverAPreview, "Escape",
         [](KestrovaViewController& c) {
             return !c.editPresetViewController() &&
                 CustomPresetsManager::sharedCustomPresetsManager().presets().empty() && c.filter_preview_vc();
         }},
        {"Enter in \"Add new Preset\" is its OK: the preset is listed", addNewPresetOverAPreview, "Return",
         [](KestrovaViewController&) {
             const auto& presets = CustomPresetsManager::sharedCustomPresetsManager().presets();
             return presets.size() == 1 && *presets.front()->name() == "Preset 1";
         }},
        {"\"Load Preset Code\" over a preview: Escape is its Cancel", loadPresetCodeOverAPreview, "Escape",
         [](KestrovaViewController& c) { return !c.presetsLoadViewController() && previewShown(c); }},
        {"Enter in \"Load Preset Code\" is its Load: no code service is set up, and an alert says so",
         loadPresetCodeOverAPreview, "Return",
         [this](KestrovaViewController& c) { return driver.visibleAlert() && c.presetsLoadViewController(); }},
        {"the original photo over a preview: Escape is its Close",
         [&](KestrovaViewController& c) {
             previewOfTheFirstEffect(c);
             // The preview toolbar covers the browser's row of this button:
             // the view opens as a tap there does.
             c.spp_vc()->showOriginalPreviewImageClick();
             settle();
             ASSERT_TRUE(c.spp_vc()->originalImageViewController());
         },
         "Escape",
         [](KestrovaViewController& c) { return !c.spp_vc()->originalImageViewController() && previewShown(c); }},
        {"Enter on Facebook's consent presses its default, Ok (last: the sign-in it opens stays)",
         [this](KestrovaViewController& c) { openConsent(c); }, "Return",
         [](KestrovaViewController&) { return !defaults().boolForKey(kShowVorteskaAlert); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        defaults().setBool(false, "OptionsViewControllerShowSqareCropKey");
        auto screen = showMainScreen();
        c.open(*screen);
        if (HasFatalFailure())
            return;
        EXPECT_TRUE(press(c.key)) << "the key was taken";
        driver.finishAnimations();
        EXPECT_TRUE(c.after(*screen));
        TearDown();
    }
}

TEST_F(KeyboardOverScreensTest, TheDesktopsUndoRedoAndQuitKeysPressTheToolbarsButtonsAndCloseTheWindow)
{
    struct Case {
        const char* what;
        // Opens by taps, from a photo with one effect applied.
        std::function<void(KestrovaViewController&)> open;
        ui::KeyPress key;
        bool taken;
        std::function<bool(KestrovaViewController&)> after;
    };
    auto undone = [this](KestrovaViewController& c) {
        ASSERT_TRUE(tapLabelled("undo"));
        ASSERT_TRUE(waitFor([&] { return c.cur_undo_img() == 0; }));
        settle();
    };
    auto stepIs = [this](int step) {
        return [this, step](KestrovaViewController& c) { return waitFor([&] { return c.cur_undo_img() == step; }); };
    };
    const Case cases[] = {
        {"Ctrl+Z is Undo", [](KestrovaViewController&) {}, {"Z", false, true}, true, stepIs(0)},
        {"Ctrl+Shift+Z is Redo", undone, {"Z", true, true}, true, stepIs(1)},
        {"Ctrl+Y is Redo too", undone, {"Y", false, true}, true, stepIs(1)},
        {"Ctrl+Z with the share chooser in front: nothing beneath is undone",
         [this](KestrovaViewController& c) {
             ASSERT_TRUE(tapLabelled("share"));
             ASSERT_TRUE(c.image_service_select_vc());
         },
         {"Z", false, true},
         false,
         [](KestrovaViewController& c) { return c.cur_undo_img() == 1 && c.image_service_select_vc(); }},
        {"Ctrl+Z with the Tools menu in front: nothing beneath is undone",
         [this](KestrovaViewController& c) {
             ASSERT_TRUE(tapLabelled("tools"));
             ASSERT_TRUE(c.isToolsMenuShown());
         },
         {"Z", false, true},
         false,
         [](KestrovaViewController& c) { return c.cur_undo_img() == 1 && c.isToolsMenuShown(); }},
        {"Ctrl+Z with the toolbar hidden by a tap on the photo: Undo is not on screen",
         [this](KestrovaViewController& c) {
             ASSERT_TRUE(driver.tap(c.iv().get()));
             driver.advance(1);
             settle();
             ASSERT_TRUE(c.root_toolbars_hidden());
         },
         {"Z", false, true},
         false,
         [](KestrovaViewController& c) { return c.cur_undo_img() == 1; }},
        {"Ctrl+Z with nothing left to undo (Undo off): nothing",
         undone,
         {"Z", false, true},
         false,
         [](KestrovaViewController& c) { return c.cur_undo_img() == 0; }},
        // Last: the application stays terminated for the rest of the test.
        {"Ctrl+Q closes as the window's close does, with an alert in front, and the work stays stored",
         [this](KestrovaViewController&) {
             ui::AlertView::create("In front", "", {}, "Ok")->show();
             settle();
             ASSERT_TRUE(driver.visibleAlert());
         },
         {"Q", false, true},
         true,
         [](KestrovaViewController& c) {
             return ui::Application::sharedApplication().isTerminated() && snapshotExists(1) &&
                 defaults().integerForKey(kCurUndoImgKey) == 1 && c.cur_undo_img() == 1;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        defaults().setBool(false, "OptionsViewControllerShowSqareCropKey");
        auto screen = showMainScreen();
        applyFirstEffect(*screen);
        ASSERT_EQ(screen->cur_undo_img(), 1);
        c.open(*screen);
        if (HasFatalFailure())
            return;
        EXPECT_EQ(driver.pressKey(c.key), c.taken);
        settle();
        driver.finishAnimations();
        EXPECT_TRUE(c.after(*screen));
        TearDown();
    }
}

}  // namespace
