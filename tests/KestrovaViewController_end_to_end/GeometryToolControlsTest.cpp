// The geometry tools as a user meets them beside the browser's tabs and
// without the browser: every control the crop mode (and the rotate and
// resize tools) shows answers a tap where it shows (nothing lies over a
// control that shows through), a click on the photo keeps the way out
// (Crop, Done) in view, and Escape leaves the mode.

#include "MainScreenTest.h"

#include "CropView/CropView.h"
#include "NumericKeyboard/VTNumericKeyboardWithControlsViewController.h"

#include "uikit/Control.h"
#include "uikit/Screen.h"
#include "uikit/Window.h"

#include <cmath>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

namespace {

using kestrova_test::MainScreenTest;

// What a view is called in a failure's message: its label or title, else
// where it lies.
std::string nameOf(const ui::View* view)
{
    if (!view)
        return "nothing";
    if (!view->accessibilityLabel().empty())
        return "\"" + view->accessibilityLabel() + "\"";
    if (auto* button = dynamic_cast<const ui::Button*>(view); button && !button->currentTitle().empty())
        return "\"" + button->currentTitle() + "\"";
    const ui::Rect at = view->convertRectToView(view->bounds(), nullptr);
    return "a view at (" + std::to_string(int(at.minX())) + ", " + std::to_string(int(at.minY())) + ") of " +
        std::to_string(int(at.width())) + " x " + std::to_string(int(at.height()));
}

// The part of `view` the window can show: its bounds cut by every ancestor
// that clips and by the window, on whole points.
ui::Rect showablePart(const ui::View& view, const ui::Window& window)
{
    ui::Rect part = view.convertRectToView(view.bounds(), nullptr);
    for (const ui::View* v = view.superview(); v; v = v->superview())
        if (v->clipsToBounds())
            part = part.intersection(v->convertRectToView(v->bounds(), nullptr));
    part = part.intersection(window.bounds());
    if (part.isEmpty())
        return {};
    const ui::Float left = std::ceil(part.minX()), top = std::ceil(part.minY());
    return ui::Rect(left, top, std::floor(part.maxX()) - left, std::floor(part.maxY()) - top);
}

// The window's pixels in `area` (window points), row by row.
std::vector<uint32_t> pixelsIn(ui::Window& window, const ui::Rect& area)
{
    window.render();
    const gfx::BitmapContext& surface = *window.surface();
    const float scale = ui::Screen::mainScreen().scale();
    std::vector<uint32_t> pixels;
    for (int y = int(area.minY()); y < int(area.maxY()); ++y)
        for (int x = int(area.minX()); x < int(area.maxX()); ++x) {
            const uint8_t* p = surface.data() + size_t(y * scale) * surface.bytesPerRow() + size_t(x * scale) * 4;
            pixels.push_back(uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]);
        }
    return pixels;
}

// The enabled controls of a screen: those a tap reaches where they are
// drawn, and those drawn under something else that takes the tap.
struct Reach {
    std::vector<std::string> answering;  // the names of the controls a tap reaches
    std::vector<std::string> missed;     // a control, where it shows, and what takes the tap there
};

// Whether a tap at `p` (window points) reaches `control`.
bool tapReaches(ui::Window& window, ui::Point p, const ui::View& control)
{
    const ui::View* hit = window.hitTest(window.convertPointFromView(p, nullptr), nullptr);
    return hit && hit->isDescendantOfView(&control);
}

// Where `control` is drawn nearest the middle of its showable part: a pixel
// that hiding it changes; none when nothing of it shows (it lies under an
// opaque view, or draws nothing there).
std::optional<ui::Point> drawnPointOf(ui::View& control, ui::Window& window)
{
    const ui::Rect part = showablePart(control, window);
    if (part.isEmpty())
        return std::nullopt;
    const std::vector<uint32_t> shown = pixelsIn(window, part);
    control.setHidden(true);
    const std::vector<uint32_t> without = pixelsIn(window, part);
    control.setHidden(false);
    std::optional<ui::Point> drawnAt;
    ui::Float nearest = 0;
    const auto width = size_t(part.width());
    for (size_t i = 0; i < shown.size(); ++i) {
        if (shown[i] == without[i])
            continue;
        const ui::Point p(part.minX() + ui::Float(i % width) + 0.5f, part.minY() + ui::Float(i / width) + 0.5f);
        const ui::Float d = std::hypot(p.x - part.midX(), p.y - part.midY());
        if (!drawnAt || d < nearest) {
            drawnAt = p;
            nearest = d;
        }
    }
    return drawnAt;
}

class GeometryToolControlsTest : public MainScreenTest {
protected:
    // The enabled controls inside `scope` (the whole window by default): a
    // tap at the middle of the part the window can show reaches each, or,
    // where something else takes that tap, the control is not drawn there
    // or anywhere else a tap does not reach (a panel it shows through).
    Reach reach(KestrovaViewController& c, const ui::View* scope = nullptr)
    {
        settle();
        ui::Window& window = *c.view()->window();
        Reach result;
        const auto controls = driver.findAll([scope](const ui::View& v) {
            auto* control = dynamic_cast<const ui::Control*>(&v);
            return control && control->isEnabled() && ui::HeadlessDriver::isVisible(v) &&
                (!scope || v.isDescendantOfView(scope));
        });
        for (ui::View* control : controls) {
            const ui::Rect part = showablePart(*control, window);
            if (part.isEmpty())
                continue;
            if (tapReaches(window, ui::Point(part.midX(), part.midY()), *control)) {
                result.answering.push_back(nameOf(control));
                continue;
            }
            const std::optional<ui::Point> drawnAt = drawnPointOf(*control, window);
            if (!drawnAt)
                continue;
            if (tapReaches(window, *drawnAt, *control)) {
                result.answering.push_back(nameOf(control));
                continue;
            }
            const ui::View* hit = window.hitTest(window.convertPointFromView(*drawnAt, nullptr), nullptr);
            result.missed.push_back(nameOf(control) + " at (" + std::to_string(int(drawnAt->x)) + ", " +
                                    std::to_string(int(drawnAt->y)) + ") lies under " + nameOf(hit));
        }
        return result;
    }

    // Every control drawn answers a tap, and Crop and Done are drawn where
    // a tap reaches them.
    void expectEveryControlAnswers(KestrovaViewController& c, const std::string& where)
    {
        SCOPED_TRACE(where);
        EXPECT_EQ(reach(c).missed, std::vector<std::string>{});
        expectDrawnAndAnswering(c, {"crop", "done"});
        screenshot(kestrova_test::testNameOfWords(where));
    }
    void expectDrawnAndAnswering(KestrovaViewController& c, std::initializer_list<const char*> labels)
    {
        ui::Window& window = *c.view()->window();
        for (const char* label : labels) {
            ui::View* control = driver.findByAccessibilityLabel(label);
            ASSERT_TRUE(control) << label;
            const std::optional<ui::Point> drawnAt = drawnPointOf(*control, window);
            EXPECT_TRUE(drawnAt && tapReaches(window, *drawnAt, *control))
                << label << " is not drawn or answers no tap";
        }
    }

    // The photo with the browser on `tab` ("" closes the browser by its
    // Cancel), then Tools and the tool of that label.
    void toolBeside(const std::string& tab, const std::string& tool, std::shared_ptr<KestrovaViewController>& c)
    {
        c = showMainScreenWithPhoto(800, 500);
        ASSERT_TRUE(driver.tap(driver.findByAccessibilityLabel(tab.empty() ? "Presets" : tab)));
        settle();
        if (tab.empty()) {
            ASSERT_TRUE(tapTitled("Cancel"));
            ASSERT_FALSE(c->isSidePanelShown());
        }
        ASSERT_TRUE(driver.tap(driver.findByAccessibilityLabel("tools")));
        settle();
        ASSERT_TRUE(driver.tap(driver.findByAccessibilityLabel(tool)));
        settle();
        ASSERT_NE(c->tool(), KestrovaViewController::kToolNone);
    }
    void cropBeside(const std::string& tab, std::shared_ptr<KestrovaViewController>& c)
    {
        ASSERT_NO_FATAL_FAILURE(toolBeside(tab, "crop", c));
        ASSERT_EQ(c->tool(), KestrovaViewController::kToolCrop);
    }

    // A click at `p` on the photo, and time for a second click to come.
    void clickOnPhoto(ui::Point p)
    {
        driver.tap(p);
        driver.advance(1);
        settle();
    }
};

TEST_F(GeometryToolControlsTest, EveryControlShownAnswersATapBesideEachBrowserTabAndWithoutTheBrowser)
{
    for (const std::string tab : {"Categories", "All Effects", "Favorites", "Presets", ""}) {
        const std::string where = tab.empty() ? "without the browser" : "beside " + tab;
        SCOPED_TRACE(where);
        SetUp();
        std::shared_ptr<KestrovaViewController> c;
        ASSERT_NO_FATAL_FAILURE(cropBeside(tab, c));
        expectEveryControlAnswers(*c, "crop " + where);
        // The crop's menu and keypad lie where they lie whichever tab the
        // browser shows: beside one, and without the browser.
        if (tab != "Presets" && !tab.empty()) {
            TearDown();
            continue;
        }

        // The proportions menu over the frame, then its Cancel.
        ASSERT_TRUE(driver.tap(driver.findByAccessibilityLabel("proportions")));
        settle();
        const Reach menu = reach(*c);
        EXPECT_EQ(menu.missed, std::vector<std::string>{}) << "with the proportions menu";
        ASSERT_TRUE(driver.tap(driver.findByAccessibilityLabel("cancel proportions")));
        settle();

        // The crop-size keypad in the crop panel's place, over a backdrop
        // that dims the rest of the screen: its own keys answer, then its Cancel.
        ASSERT_TRUE(driver.tap(driver.findByAccessibilityLabel("crop size")));
        settle();
        ASSERT_TRUE(c->keyboardCropController());
        const Reach keypad = reach(*c, c->keyboardCropController()->view().get());
        EXPECT_GE(keypad.answering.size(), 12u) << "ten digits, Backspace and Cancel at least";
        EXPECT_EQ(keypad.missed, std::vector<std::string>{}) << "with the crop-size keypad";
        const ui::View& keys = *c->keyboardCropController()->m_toolbar();
        const ui::Rect keysShown = keys.convertRectToView(keys.bounds(), nullptr);
        EXPECT_LE(keysShown.maxX(), c->areaLeftOfSidePanel().maxX()) << "the keypad lies over the browser";
        EXPECT_NEAR(keysShown.midX(), c->areaLeftOfSidePanel().midX(), 1) << "the keypad stands aside";
        screenshot(kestrova_test::testNameOfWords("keypad " + where));
        ASSERT_TRUE(driver.tap(c->keyboardCropController()->cancelButton().get()));
        expectEveryControlAnswers(*c, "back from the keypad " + where);
        TearDown();
    }
}

// The rotate and resize tools' panels beside the browser and without it:
// every control drawn answers, Done among them.
TEST_F(GeometryToolControlsTest, TheRotateAndResizePanelsLeaveTheBrowserLive)
{
    for (const std::string tool : {"rotate", "resize"})
        for (const std::string tab : {"Presets", ""}) {
            SCOPED_TRACE(tool + (tab.empty() ? " without the browser" : " beside " + tab));
            SetUp();
            std::shared_ptr<KestrovaViewController> c;
            ASSERT_NO_FATAL_FAILURE(toolBeside(tab, tool, c));
            EXPECT_EQ(reach(*c).missed, std::vector<std::string>{});
            expectDrawnAndAnswering(*c, {"done"});
            screenshot(kestrova_test::testNameOfWords(tool + (tab.empty() ? " alone" : " beside " + tab)));
            TearDown();
        }
}

TEST_F(GeometryToolControlsTest, AClickOnThePhotoKeepsCropAndDoneInViewAndTheyStillAct)
{
    std::shared_ptr<KestrovaViewController> c;
    ASSERT_NO_FATAL_FAILURE(cropBeside("Presets", c));
    const CropView& frame = *c->crop_view();
    const ui::Rect rect = frame.convertRectToView(frame.crop_rect(), nullptr);
    const ui::Rect picture = shownPicture(*c);
    struct Click {
        const char* where;
        ui::Point at;
        bool inFrame;
    };
    const Click clicks[] = {
        {"inside the frame", {rect.midX(), rect.midY()}, true},
        {"on the photo outside the frame", {picture.minX() + 10, picture.maxY() - 10}, false},
    };
    for (const Click& click : clicks) {
        SCOPED_TRACE(click.where);
        ASSERT_EQ(rect.contains(click.at), click.inFrame);
        ASSERT_TRUE(picture.contains(click.at));
        clickOnPhoto(click.at);
        EXPECT_FALSE(c->root_toolbars_hidden());
        EXPECT_EQ(c->tool(), KestrovaViewController::kToolCrop);
        expectEveryControlAnswers(*c, std::string("crop after a click ") + click.where);
    }

    // Crop crops, and Done leaves the mode.
    ASSERT_TRUE(driver.tap(driver.findByAccessibilityLabel("crop")));
    settle();
    EXPECT_EQ(c->cur_undo_img(), 1) << "Crop made no undo step";
    EXPECT_EQ(c->tool(), KestrovaViewController::kToolCrop) << "the mode stays for another crop";
    ASSERT_TRUE(driver.tap(driver.findByAccessibilityLabel("done")));
    settle();
    EXPECT_EQ(c->tool(), KestrovaViewController::kToolNone);
    EXPECT_FALSE(c->crop_view());

    // With no tool on, a click on the photo still toggles the toolbars.
    clickOnPhoto(ui::Point(picture.midX(), picture.midY()));
    EXPECT_TRUE(c->root_toolbars_hidden());
}

TEST_F(GeometryToolControlsTest, EscapeClosesWhatStandsInFrontFirstThenLeavesTheGeometryTool)
{
    struct Case {
        const char* tool;
        int mode;
        const char* inFront;  // a menu the tool opens, which Escape closes first; null for none
    };
    const Case cases[] = {
        {"crop", KestrovaViewController::kToolCrop, "proportions"},
        {"crop", KestrovaViewController::kToolCrop, nullptr},
        {"rotate", KestrovaViewController::kToolRotate, nullptr},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(std::string(test.tool) + (test.inFront ? " with its menu" : ""));
        SetUp();
        auto c = showMainScreenWithPhoto(800, 600);
        const gfx::ImageRef picture = c->selected_image();
        ASSERT_TRUE(driver.tap(driver.findByAccessibilityLabel("tools")));
        settle();
        ASSERT_TRUE(driver.tap(driver.findByAccessibilityLabel(test.tool)));
        settle();
        ASSERT_EQ(c->tool(), test.mode);
        // A click on the photo first: the way out stays, and so does Escape.
        clickOnPhoto(ui::Point(shownPicture(*c).midX(), shownPicture(*c).midY()));
        ASSERT_FALSE(c->root_toolbars_hidden());
        if (test.inFront) {
            ASSERT_TRUE(driver.tap(driver.findByAccessibilityLabel(test.inFront)));
            settle();
            ASSERT_TRUE(driver.pressKey(ui::KeyPress{"Escape"}));
            settle();
            EXPECT_EQ(c->m_view_crop_proportions()->superview(), nullptr) << "Escape did not close the menu";
            EXPECT_EQ(c->tool(), test.mode) << "the menu's Escape also left the tool";
        }
        ASSERT_TRUE(driver.pressKey(ui::KeyPress{"Escape"}));
        settle();
        EXPECT_EQ(c->tool(), KestrovaViewController::kToolNone);
        EXPECT_FALSE(c->root_toolbar_down()) << "the tool's panel stays";
        EXPECT_FALSE(c->crop_view());
        EXPECT_EQ(c->selected_image(), picture) << "leaving changed the picture";
        TearDown();
    }
}

}  // namespace
