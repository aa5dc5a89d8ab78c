// Every user action of the main screen, reached as a user reaches it: from the
// start screen or the toolbar, by taps on controls that are drawn and that a
// finger at their centre lands on, up to the first screen or alert the action
// shows. A control that no tap reaches fails its row.

#include "MainScreenTest.h"

#include "FileListWPreview/FileListViewController.h"
#include "OptionsViewController/OptionsViewController.h"
#include "ShareManager/PhotoAppLink/PALSendToController.h"
#include "ShareManager/ShareTestNetwork.h"

#include "support/ScopedEnvironment.h"
#include "support/loopback/LoopbackServer.h"

#include "services/Pasteboard.h"
#include "services/PrintInteractionController.h"
#include "services/PrintPanelViewController.h"

#include "uikit/Application.h"
#include "uikit/Button.h"
#include "uikit/NavigationController.h"

#include "foundation/Date.h"
#include "foundation/RunLoop.h"

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace {

using kestrova_test::MainScreenTest;
using kestrova_test::photo;

// Settings that let Facebook's controls go past the settings check; nothing
// is reached before the consent, which is where these rows stop.
constexpr const char* kFacebookSettings = "facebook_app_id = 123456789012\n"
                                          "facebook_graph_host = graph.facebook.invalid\n"
                                          "facebook_web_host = www.facebook.invalid\n";

enum class Start {
    StartScreen,  // a fresh start: the start screen, Recommend shown, an image on the clipboard
    Toolbar,      // a photo open, the start screen gone
};

// What the screen shows once the row's taps are done: "" when it is the
// action's first screen or alert, else what is there instead.
using Outcome = std::function<std::string(KestrovaViewController& screen, ui::HeadlessDriver& driver)>;

struct Row {
    const char* action;
    Start start;
    std::vector<std::string> taps;
    Outcome reached;
    std::string settings = "";
};

std::string alertTitled(ui::HeadlessDriver& driver, const std::string& title)
{
    ui::AlertView* alert = driver.visibleAlert();
    if (!alert)
        return "no alert";
    return alert->title() == title ? "" : "the alert \"" + alert->title() + "\" / \"" + alert->message() + "\"";
}

Outcome alert(std::string title)
{
    return [title](KestrovaViewController&, ui::HeadlessDriver& driver) { return alertTitled(driver, title); };
}

// A save or copy that runs in the background: its waiting alert at once (or
// already its message), and the message that tells how it went once it has
// finished (waited for, so that no late alert reaches the next case).
Outcome toldAfterWaiting(std::string waitingTitle, std::string message)
{
    return [waitingTitle, message](KestrovaViewController&, ui::HeadlessDriver& driver) -> std::string {
        // A quick save may have told already, within the taps' settling.
        ui::AlertView* first = driver.visibleAlert();
        if (!first || (first->title() != waitingTitle && !first->message().starts_with(message)))
            return first ? "the alert \"" + first->title() + "\" / \"" + first->message() + "\"" : "no alert";
        const bool told = fnd::RunLoop::main().runUntil(
            [&] {
                driver.runUntilIdle();
                return driver.visibleAlert() && driver.visibleAlert()->message().starts_with(message);
            },
            30);
        return told ? "" : "no message after the waiting alert";
    };
}

Outcome photoAlbums()
{
    return [](KestrovaViewController& c, ui::HeadlessDriver& driver) -> std::string {
        if (!c.photoPickerPopover() || !c.photoPickerPopover()->isPopoverVisible())
            return "no popover";
        return driver.findByTitle("Photo Albums") ? "" : "a popover without the albums";
    };
}

Outcome documentsList()
{
    return [](KestrovaViewController& c, ui::HeadlessDriver&) -> std::string {
        const auto& popover = c.photoPickerPopover();
        if (!popover || !popover->isPopoverVisible())
            return "no popover";
        auto* list = dynamic_cast<FileListViewController*>(popover->contentViewController().get());
        return list && ui::HeadlessDriver::isVisible(*list->view()) ? "" : "a popover without the Documents list";
    };
}

// The clipboard's picture (30 x 20) became the working image.
Outcome clipboardPhotoOpened()
{
    return [](KestrovaViewController& c, ui::HeadlessDriver&) -> std::string {
        if (!c.selected_image())
            return "no working image";
        return c.selected_image()->size() == gfx::Size(30, 20) ? "" : "another working image";
    };
}

Outcome likePanel()
{
    return [](KestrovaViewController& c, ui::HeadlessDriver&) -> std::string {
        const auto& panel = c.likeViewController();
        return panel && ui::HeadlessDriver::isVisible(*panel->view()) ? "" : "no like panel";
    };
}

Outcome optionsPopover()
{
    return [](KestrovaViewController& c, ui::HeadlessDriver&) -> std::string {
        const auto& options = c.options_view_controller();
        return options && ui::HeadlessDriver::isVisible(*options->view()) ? "" : "no options";
    };
}

Outcome shareChooser()
{
    return [](KestrovaViewController& c, ui::HeadlessDriver&) -> std::string {
        const auto& chooser = c.image_service_select_vc();
        return chooser && c.presentedViewController() == chooser ? "" : "no share chooser";
    };
}

Outcome printPanel()
{
    return [](KestrovaViewController&, ui::HeadlessDriver&) -> std::string {
        const auto printer = svc::PrintInteractionController::sharedPrintController();
        const auto panel = printer ? printer->printPanel() : nullptr;
        return panel && ui::HeadlessDriver::isVisible(*panel->view()) ? "" : "no print panel";
    };
}

Outcome partnerApps()
{
    return [](KestrovaViewController& c, ui::HeadlessDriver&) -> std::string {
        const auto& chooser = c.image_service_select_vc();
        auto* navigation =
            chooser ? dynamic_cast<ui::NavigationController*>(chooser->presentedViewController().get()) : nullptr;
        return navigation && dynamic_cast<PALSendToController*>(navigation->topViewController())
            ? ""
            : "no partner applications screen";
    };
}

std::vector<std::string> shareThen(const std::string& destination) { return {"Share", destination}; }
std::vector<std::string> recommendThen(const std::string& button) { return {"Recommend", button}; }

const Row kRows[] = {
    // Imports.
    {"import from the album (start screen)", Start::StartScreen, {"Photos"}, photoAlbums()},
    {"import from the album (Open)", Start::Toolbar, {"Open", "From Photo Albums"}, photoAlbums()},
    {"import from Documents (start screen)", Start::StartScreen, {"Documents"}, documentsList()},
    {"import from Documents (Open)", Start::Toolbar, {"Open", "From Documents"}, documentsList()},
    {"import from the clipboard (start screen)", Start::StartScreen, {"Clipboard"}, clipboardPhotoOpened()},
    {"import from the clipboard (Open)", Start::Toolbar, {"Open", "From Clipboard"}, clipboardPhotoOpened()},
    {"import from Facebook (start screen)", Start::StartScreen, {"Facebook"}, alert("Info"), kFacebookSettings},
    {"import from Facebook (Open)", Start::Toolbar, {"Open", "From Facebook"}, alert("Info"), kFacebookSettings},
    // The share chooser and every destination in it.
    {"share", Start::Toolbar, {"Share"}, shareChooser()},
    {"share to the photo album", Start::Toolbar, shareThen("Photo Album"),
     toldAfterWaiting("Saving...", "Image saved to your photo albums")},
    {"share to Documents", Start::Toolbar, shareThen("Documents"),
     toldAfterWaiting("Saving...", "Image saved to your documents folder")},
    {"share to the clipboard", Start::Toolbar, shareThen("Clipboard"),
     toldAfterWaiting("Copying...", "Image has been copied to clipboard.")},
    {"share by mail", Start::Toolbar, shareThen("Mail"), alert("Mail is not set up")},
    {"share to a printer", Start::Toolbar, shareThen("Print"), printPanel()},
    {"share to Instagram", Start::Toolbar, shareThen("Instagram"), alert("Image is too small")},
    {"share as a postcard", Start::Toolbar, shareThen("Postcard"), alert("Postcard is not set up")},
    {"share to partner applications", Start::Toolbar, shareThen("Partner Apps"), partnerApps()},
    {"share to Facebook", Start::Toolbar, shareThen("Facebook"), alert("Facebook is not set up")},
    {"share to Twitter", Start::Toolbar, shareThen("Twitter"), alert("Twitter is not set up")},
    {"share to Flickr", Start::Toolbar, shareThen("Flickr"), alert("Flickr is not set up")},
    {"share to Tumblr", Start::Toolbar, shareThen("Tumblr"), alert("Tumblr is not set up")},
    // The toolbar's other outside services.
    {"print", Start::Toolbar, {"Print"}, printPanel()},
    {"news", Start::Toolbar, {"News"}, alert("News is not set up")},
    // The start screen's panels.
    {"recommend", Start::StartScreen, {"Recommend"}, likePanel()},
    {"recommend by mail", Start::StartScreen, recommendThen("Recommend by Mail"), alert("Mail is not set up")},
    {"rate in the store", Start::StartScreen, recommendThen("Rate in the App Store"),
     alert("The store page is not set up")},
    {"like on Facebook", Start::StartScreen, recommendThen("Like on Facebook"), alert("Facebook is not set up")},
    {"tweet about the editor", Start::StartScreen, recommendThen("Tweet about It"), alert("Twitter is not set up")},
    {"options", Start::StartScreen, {"Options"}, optionsPopover()},
};

void PrintTo(const Row& row, std::ostream* out) { *out << row.action; }

class ControlReachabilityTest : public MainScreenTest, public testing::WithParamInterface<Row> {
protected:
    void TearDown() override
    {
        if (const auto printer = svc::PrintInteractionController::sharedPrintController())
            printer->setPrintingItem({});
        svc::Pasteboard::generalPasteboard()->setItems({});
        MainScreenTest::TearDown();
    }

    // Taps the control of that title as a finger would: it must be drawn
    // (visible, enabled) and be what lies under its own centre.
    std::string tapControl(const std::string& title)
    {
        ui::View* control = driver.findByTitle(title);
        if (!control)
            return "no visible control titled \"" + title + "\"";
        if (auto* button = dynamic_cast<ui::Control*>(control); button && !button->isEnabled())
            return "\"" + title + "\" is turned off";
        ui::Window* window = ui::Application::sharedApplication().keyWindow();
        if (!window)
            window = &driver.window();
        const ui::Point centre = driver.centerOf(*control);
        ui::View* hit = window->hitTest(centre, nullptr);
        if (!hit || !(hit == control || hit->isDescendantOfView(control)))
            return "\"" + title + "\" is covered: a tap at its centre lands elsewhere";
        driver.tap(centre);
        settle();
        return "";
    }

    share_test::TestNetwork network;
    testing_support::ScopedEnvironment noPrintScheduler_{
        "CUPS_SERVER", "127.0.0.1:" + std::to_string(testing_support::freeLoopbackPort())};
};

TEST_P(ControlReachabilityTest, TapsFromWhereTheUserStandsReachTheActionsFirstScreen)
{
    const Row& row = GetParam();
    testing_support::writeSettingsFile(row.settings);
    svc::Pasteboard::generalPasteboard()->setImage(*photo(30, 20));
    // An earlier launch, so that the start screen offers Recommend.
    defaults().setDouble(fnd::Date::now().timeIntervalSinceReferenceDate() - 60, kFirstLoadingAppKey);
    auto c = showMainScreen();
    c->setCountOfLaunchesApp(2);
    c->validateRecommendAndWanstMore();
    settle();
    if (row.start == Start::Toolbar) {
        loadPhoto(*c, 300, 200);
        ASSERT_EQ(c->start_view()->alpha(), 0) << "the start screen has gone";
    }

    for (const std::string& title : row.taps) {
        const std::string failed = tapControl(title);
        ASSERT_EQ(failed, "") << row.action;
    }
    EXPECT_EQ(row.reached(*c, driver), "") << row.action << ": the taps did not reach its first screen or alert";
}

INSTANTIATE_TEST_SUITE_P(MainScreenActions, ControlReachabilityTest, testing::ValuesIn(kRows),
                         [](const testing::TestParamInfo<Row>& row) {
                             return kestrova_test::testNameOfWords(row.param.action);
                         });

}  // namespace
