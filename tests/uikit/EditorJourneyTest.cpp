// A new user's first session in a real window, step by step: a photo from
// the Pictures folder, the wheel over the effect list, a preview, the Tools
// menu over it closed by Escape, the preview's Cancel, a preview of another effect
// and its Apply, undo and redo, then a quit and a new start that goes back to
// the work, and from the start screen to the Facebook photo picker. Each step
// is judged by what the screen shows.

#include "support/ChildProcess.h"
#include "support/EditorWindow.h"
#include "support/TestHome.h"
#include "support/VirtualDisplay.h"

#include "foundation/FileManager.h"
#include "graphics/Bitmap.h"
#include "graphics/Image.h"

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

using testing_support::AreaPixels;
using testing_support::colourDistance;
using testing_support::meanColour;
using testing_support::MeanColour;
using testing_support::meanDifference;

// A camera photograph of the desktop's wallpapers (scripts/deps installs
// them): 1280 x 1024, small enough to load at once.
constexpr const char* kPhoto = "/usr/share/backgrounds/mate/nature/GreenMeadow.jpg";

// A piece of the photo in both of the screen's layouts: the picture area beside
// the docked browser, and the smaller one above the preview toolbar.
constexpr testing_support::ScreenArea kPhotoArea{60, 130, 620, 470};

// Where the controls are on the 1024 x 768 interface.
constexpr int kEffectRowX = 800, kFirstEffectRowY = 113, kSecondEffectRowY = 255;  // the browser's All Effects list
using testing_support::kEffectListArea;
constexpr int kAllEffectsTabX = 824, kAllEffectsTabY = 682;
constexpr int kPreviewCancelX = 75, kPreviewApplyX = 948, kPreviewButtonsY = 720;  // the preview toolbar
constexpr int kUndoX = 137, kRedoX = 198, kToolsX = 287, kTopBarY = 27;
constexpr testing_support::ScreenArea kToolsMenuArea{230, 60, 317, 64};  // the menu Tools drops
constexpr int kBackToPhotoX = 106, kBackToPhotoY = 642;  // the start screen, once there is a working image
constexpr int kMenuX = 22;                               // the top bar's Menu: back to the start screen
using testing_support::kStartFacebookX;                  // the start screen's Facebook, after Documents
using testing_support::kStartPhotosY;
constexpr int kConsentOkX = 577, kConsentOkY = 456;  // the Facebook consent alert's Ok
// The start screen's row of buttons: a click there waits until the row
// stands still, as the screen that came back may still be changing.
constexpr testing_support::ScreenArea kStartButtonsArea{274, 345, 476, 80};

// A bound on each start, so that a test stopped half-way leaves no editor behind.
constexpr int kQuitAfterSeconds = 120;

// The same picture: a fresh draw of an unchanged image gives the same bytes.
constexpr double kSamePicture = 1.0;
// Mean colours: one photo drawn at another size or place, and what an effect
// does to the meadow's greens (each effect here moves a channel by 40 or more).
constexpr double kSameColours = 12, kOtherColours = 25;

// The photo's own mean colour, from the file.
std::optional<MeanColour> photoMeanColour(const std::string& path)
{
    const gfx::ImageRef image = gfx::Image::fromFile(path);
    if (!image)
        return std::nullopt;
    const std::vector<uint8_t> argb = image->bitmap()->pixels(gfx::AlphaInfo::PremultipliedFirst);
    AreaPixels pixels;
    for (size_t i = 0; i + 3 < argb.size(); i += 4)
        pixels.push_back(uint32_t(argb[i + 1]) << 16 | uint32_t(argb[i + 2]) << 8 | argb[i + 3]);
    return meanColour(pixels);
}

TEST(EditorJourney, AWheelOverTheListPreviewCancelApplyUndoRedoARestartThatKeepsTheWorkAndTheFacebookPickerByClicks)
{
    const testing_support::WindowTools tools = testing_support::findWindowTools();
    if (!tools.missing.empty())
        GTEST_SKIP() << "needs Xvfb and xdotool (scripts/deps installs them); missing:" << tools.missing;
    const auto photoBytes = fnd::FileManager::readFile(kPhoto);
    const auto photoColour = photoMeanColour(kPhoto);
    if (!photoBytes || !photoColour)
        GTEST_SKIP() << "needs the photo " << kPhoto << " (scripts/deps installs mate-backgrounds)";

    const std::string dir = testing_support::makeTempFolder("journey");
    const std::string home = testing_support::editorHomeWithPhoto(dir, "GreenMeadow.jpg", *photoBytes);
    // Facebook set up with its hosts on a closed loopback port: the picker
    // opens, and its sign-in reaches nothing.
    ASSERT_TRUE(fnd::FileManager::writeFileAtomically(home + "/Preferences/settings.conf",
                                                      "facebook_app_id = 123456789012\n"
                                                      "facebook_graph_host = 127.0.0.1:9\n"
                                                      "facebook_web_host = 127.0.0.1:9\n")
                    .ok());
    testing_support::EditorWindow window(dir, tools.xdotool);
    auto seeLog = [&] { return "; the end of " + window.log() + ":\n" + window.logTail(); };
    ASSERT_TRUE(window.displayRunning()) << "Xvfb did not come up on any free display" << seeLog();
    auto photo = [&] {
        return window.screen().region(kPhotoArea.x, kPhotoArea.y, kPhotoArea.width, kPhotoArea.height);
    };
    auto steadyPhoto = [&](const std::function<bool(const AreaPixels&)>& condition) {
        return window.waitForSteady(kPhotoArea, condition, 15);
    };
    auto showsColours = [](const MeanColour& colour) {
        return [colour](const AreaPixels& now) { return colourDistance(meanColour(now), colour) <= kSameColours; };
    };
    auto showsPicture = [](const AreaPixels& picture) {
        return [&picture](const AreaPixels& now) { return meanDifference(now, picture) <= kSamePicture; };
    };

    // 1. The start screen, then the photo from the Pictures folder: the
    // picture area shows the photo's own colours.
    ASSERT_TRUE(window.start(KESTROVA_APP_PATH, home, kQuitAfterSeconds))
        << "the window never showed the start screen" << seeLog();
    const std::string opened =
        window.openFirstPhotoOfPictures([&] { return window.screen().read() && showsColours(*photoColour)(photo()); });
    ASSERT_EQ(opened, "") << seeLog();
    const std::optional<AreaPixels> original = steadyPhoto(showsColours(*photoColour));
    ASSERT_TRUE(original) << "the photo did not settle on the screen" << seeLog();
    const MeanColour originalColour = meanColour(*original);

    // 2. The wheel over the All Effects list: a notch down scrolls it and
    // starts nothing (the photo stays as it was), a notch up brings it back.
    ASSERT_TRUE(window.click(kAllEffectsTabX, kAllEffectsTabY));
    auto steadyList = [&](const std::function<bool(const AreaPixels&)>& condition) {
        return window.waitForSteady(kEffectListArea, condition, 15);
    };
    const std::optional<AreaPixels> listAtTop = steadyList([](const AreaPixels&) { return true; });
    ASSERT_TRUE(listAtTop) << "the effect list did not settle" << seeLog();
    ASSERT_TRUE(
        window.xdo({"mousemove", std::to_string(kEffectRowX), std::to_string(kSecondEffectRowY), "click", "5"}));
    ASSERT_TRUE(steadyList([&](const AreaPixels& now) { return meanDifference(now, *listAtTop) > kSamePicture; }))
        << "a wheel notch down did not scroll the effect list" << seeLog();
    EXPECT_TRUE(steadyPhoto(showsPicture(*original))) << "the wheel started a preview" << seeLog();
    ASSERT_TRUE(window.xdo({"click", "4"}));
    ASSERT_TRUE(steadyList(showsPicture(*listAtTop))) << "a notch up did not bring the list back" << seeLog();
    EXPECT_TRUE(steadyPhoto(showsPicture(*original))) << "the wheel started a preview" << seeLog();

    // 3. A preview of the All Effects list's first effect: the photo's colours change.
    ASSERT_TRUE(window.click(kEffectRowX, kFirstEffectRowY));
    const std::optional<AreaPixels> firstPreview = steadyPhoto(
        [&](const AreaPixels& now) { return colourDistance(meanColour(now), originalColour) >= kOtherColours; });
    ASSERT_TRUE(firstPreview) << "the first effect's preview did not show" << seeLog();
    const MeanColour firstPreviewColour = meanColour(*firstPreview);

    // 3b. Tools over the preview, then Escape: the menu goes, and the
    // preview stays as it was (the key reaches only the menu in front).
    const std::optional<AreaPixels> underMenu = window.waitForSteady(
        kToolsMenuArea, [](const AreaPixels&) { return true; }, 15);
    ASSERT_TRUE(underMenu) << "the preview did not settle under the Tools button" << seeLog();
    ASSERT_TRUE(window.click(kToolsX, kTopBarY));
    ASSERT_TRUE(window.waitForSteady(
        kToolsMenuArea, [&](const AreaPixels& now) { return meanDifference(now, *underMenu) > kSamePicture; }, 15))
        << "Tools showed no menu over the preview" << seeLog();
    ASSERT_TRUE(window.xdo({"key", "Escape"}));
    ASSERT_TRUE(window.waitForSteady(kToolsMenuArea, showsPicture(*underMenu), 15))
        << "Escape did not close the Tools menu" << seeLog();
    EXPECT_TRUE(steadyPhoto(showsPicture(*firstPreview))) << "Escape over the Tools menu ended the preview" << seeLog();

    // 4. The preview toolbar's Cancel: the photo as it was, pixel for pixel.
    ASSERT_TRUE(window.waitForPreviewToolbar(15)) << "the preview toolbar did not come into place" << seeLog();
    ASSERT_TRUE(window.click(kPreviewCancelX, kPreviewButtonsY));
    ASSERT_TRUE(steadyPhoto(showsPicture(*original))) << "Cancel did not bring the photo back" << seeLog();

    // 5. Another effect's row after that Cancel, once the list stands still:
    // a preview of its own, unlike both the photo and the first preview.
    ASSERT_TRUE(steadyList([](const AreaPixels&) { return true; })) << "the effect list did not settle" << seeLog();
    ASSERT_TRUE(window.click(kEffectRowX, kSecondEffectRowY));
    const std::optional<AreaPixels> secondPreview = steadyPhoto([&](const AreaPixels& now) {
        const MeanColour colour = meanColour(now);
        return colourDistance(colour, originalColour) >= kOtherColours &&
            colourDistance(colour, firstPreviewColour) >= kOtherColours;
    });
    ASSERT_TRUE(secondPreview) << "after Cancel, the second effect's row started no preview" << seeLog();
    const MeanColour secondPreviewColour = meanColour(*secondPreview);

    // 6. Apply: an undo step is stored, and the working image shows the
    // previewed effect (its colours) in the picture area's own layout.
    ASSERT_TRUE(window.waitForPreviewToolbar(15)) << "the preview toolbar did not come into place" << seeLog();
    ASSERT_TRUE(window.click(kPreviewApplyX, kPreviewButtonsY));
    ASSERT_TRUE(
        testing_support::waitUntil([&] { return fnd::FileManager::fileExists(home + "/Library/undo_1.dat"); }, 15))
        << "the apply stored no undo step" << seeLog();
    const std::optional<AreaPixels> applied = steadyPhoto([&](const AreaPixels& now) {
        return showsColours(secondPreviewColour)(now) && meanDifference(now, *original) > kSamePicture;
    });
    ASSERT_TRUE(applied) << "the applied effect is not shown" << seeLog();

    // 7. Undo: the photo again, pixel for pixel. 8. Redo: the result again.
    ASSERT_TRUE(window.click(kUndoX, kTopBarY));
    ASSERT_TRUE(steadyPhoto(showsPicture(*original))) << "undo did not show the photo again" << seeLog();
    ASSERT_TRUE(window.click(kRedoX, kTopBarY));
    ASSERT_TRUE(steadyPhoto(showsPicture(*applied))) << "redo did not show the result again" << seeLog();

    // 9. Quit as the desktop asks a program to (a session's end): the editor
    // closes its window and ends cleanly.
    ASSERT_TRUE(window.app().running()) << "the program ended early" << seeLog();
    ASSERT_EQ(kill(window.app().pid(), SIGTERM), 0);
    ASSERT_EQ(window.app().waitExit(15), std::optional<int>(0)) << "the editor did not end cleanly" << seeLog();

    // 10. Start again and go back to the photo: the redone result, as it was.
    ASSERT_TRUE(window.start(KESTROVA_APP_PATH, home, kQuitAfterSeconds))
        << "the second start showed no start screen" << seeLog();
    ASSERT_TRUE(window.click(kBackToPhotoX, kBackToPhotoY));
    EXPECT_TRUE(steadyPhoto(showsPicture(*applied)))
        << "after a restart, Back to photo did not show the result" << seeLog();

    // 11. Menu, then the start screen's Facebook: the consent alert (a blue
    // box over the dimmed screen); its Ok: the picker's friend list, a black
    // bar over a white search field.
    ASSERT_TRUE(window.click(kMenuX, kTopBarY));
    ASSERT_TRUE(window.waitForSteady(
        kStartButtonsArea,
        [&](const AreaPixels&) { return testing_support::nearColour(window.screen().rgb(20, 20), 20, 23, 28); }, 15))
        << "Menu did not bring the start screen back" << seeLog();
    ASSERT_TRUE(window.click(kStartFacebookX, kStartPhotosY));
    auto blueish = [](uint32_t rgb) { return int(rgb & 0xFF) - int((rgb >> 16) & 0xFF) > 40; };
    ASSERT_TRUE(testing_support::waitUntil(
        [&] { return window.screen().read() && blueish(window.screen().rgb(376, 385)); }, 10))
        << "the start screen's Facebook asked nothing" << seeLog();
    ASSERT_TRUE(window.click(kConsentOkX, kConsentOkY));
    EXPECT_TRUE(testing_support::waitUntil(
        [&] {
            return window.screen().read() && testing_support::nearColour(window.screen().rgb(300, 10), 0, 0, 0) &&
                testing_support::nearColour(window.screen().rgb(500, 66), 255, 255, 255);
        },
        15))
        << "the consent's Ok did not open the Facebook picker" << seeLog();
    window.app().stop();
}

}  // namespace
