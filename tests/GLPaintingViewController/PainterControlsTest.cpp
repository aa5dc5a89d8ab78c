// The painter screen's controls: modes remembered across openings, the
// brush sliders and presets, the brush they build, reverse, the recent-mask
// button, and the small operations nothing calls.

#include "PainterScreenSupport.h"

#include "ImageEditorViewController/FilterPreviewVC.h"

#include "support/LogCapture.h"

#include <filesystem>

namespace {

using namespace painter_test;
using fnd::FileManager;

class PainterControls : public PainterScreen {
public:
    void tapLabelled(const std::string& label)
    {
        ui::View* view = driver.findByAccessibilityLabel(label);
        ASSERT_TRUE(view) << label;
        driver.tap(view);
        settle();
    }
    std::string storedMode() const
    {
        return fnd::UserDefaults::standard().stringForKey(k_Painting_View_Mode).value_or("(none)");
    }
    bool shows(const std::shared_ptr<ui::Button>& button, const char* image) const
    {
        return button->imageForState(ui::ControlStateNormal) == gfx::Image::named(image);
    }
    // The window point of a slider's thumb.
    ui::Point thumbOf(const VTSliderReduced& slider) { return driver.centerOf(*slider.thumb_view()); }
};

TEST_F(PainterControls, ModesComeBackOnTheNextOpeningAndPanAndZoomReturnsToTheLastOfTheOther)
{
    open();
    const auto* o = &painter->outlets();
    EXPECT_EQ(g_erase_mode, 0);
    EXPECT_FALSE(painting().moveEnabled());
    EXPECT_EQ(storedMode(), "Paint");
    EXPECT_TRUE(shows(o->bbiPaint, "paintfx_on.png"));

    tapLabelled("Erase");
    EXPECT_EQ(g_erase_mode, 1);
    EXPECT_EQ(storedMode(), "Erase");
    g_erase_mode = 0;
    open();
    o = &painter->outlets();
    EXPECT_EQ(g_erase_mode, 1);
    EXPECT_TRUE(shows(o->bbiErase, "erasefx_on.png"));
    EXPECT_TRUE(shows(o->bbiPaint, "paintfx.png"));

    tapLabelled("Pan & Zoom");
    EXPECT_TRUE(painting().moveEnabled());
    EXPECT_EQ(storedMode(), "PanZoom");
    fnd::UserDefaults::standard().removeObjectForKey(k_Painting_View_Mode);
    fnd::UserDefaults::standard().setObject(fnd::Value("PanZoom"), k_Painting_View_Mode);
    open();
    o = &painter->outlets();
    EXPECT_TRUE(painting().moveEnabled());
    EXPECT_TRUE(shows(o->bbiMove, "pan&zoom_on.png"));
    EXPECT_EQ(storedMode(), "PanZoom");
    // A drag pans instead of painting.
    const ui::Rect before = painting().frame();
    stroke(300, 400, 200);
    EXPECT_NE(painting().frame(), before);
    EXPECT_TRUE(painting().undoActions().empty());

    tapLabelled("Pan & Zoom");
    EXPECT_FALSE(painting().moveEnabled());
    EXPECT_EQ(g_erase_mode, 1);
    EXPECT_EQ(storedMode(), "Erase");
    EXPECT_TRUE(shows(o->bbiMove, "pan&zoom.png"));

    tapLabelled("Show mask");
    EXPECT_TRUE(painting().showMask());
    EXPECT_TRUE(shows(o->bbiMask, "showmask_on.png"));
    tapLabelled("Show mask");
    EXPECT_FALSE(painting().showMask());
}

TEST_F(PainterControls, SlidersRebuildTheBrushOnlyWhenLetGoAfterMovingAndPresetsSetThem)
{
    open(800, 600, false);
    const auto& o = painter->outlets();
    const auto built = [&] { return o.selectedBrushView->image(); };
    gfx::ImageRef brush = built();
    ASSERT_TRUE(brush);

    const ui::Point thumb = thumbOf(*o.brushWidthSlider);
    driver.touchDown(thumb);
    driver.touchMove({thumb.x + 40, thumb.y});
    driver.touchMove({thumb.x + 80, thumb.y});
    EXPECT_GT(o.brushWidthSlider->value(), 2.0f);
    EXPECT_EQ(built(), brush) << "nothing rebuilt while the finger is down";
    EXPECT_FLOAT_EQ(painting().brushRadius(), 40);
    driver.touchUp({thumb.x + 80, thumb.y});
    EXPECT_NE(built(), brush);
    EXPECT_FLOAT_EQ(painting().brushRadius(), 40 * o.brushWidthSlider->value());

    brush = built();
    // Opacity stands at its maximum: a tap at the track's right end keeps it.
    const ui::Rect opacity = o.brushOpacitySlider->frame();
    const ui::Point still{opacity.maxX() - 1, opacity.midY()};
    driver.touchDown(still);
    driver.touchUp(still);
    EXPECT_FLOAT_EQ(o.brushOpacitySlider->value(), 1);
    EXPECT_EQ(built(), brush) << "a touch-up without movement rebuilds nothing";

    struct Preset {
        int tag;
        float opacity, softness;
    };
    for (const Preset& p :
         {Preset{600, 1.0f, 0.2f}, Preset{601, 0.5f, 0.2f}, Preset{603, 0.5f, 0.4f}, Preset{602, 1.0f, 0.4f}}) {
        SCOPED_TRACE(p.tag);
        o.brushWidthSlider->setValue(3);
        brush = built();
        driver.tap(driver.findByTag(p.tag));
        settle();
        EXPECT_EQ(painter->selectedBrushType(), p.tag);
        EXPECT_FLOAT_EQ(o.brushWidthSlider->value(), 1);
        EXPECT_FLOAT_EQ(o.brushOpacitySlider->value(), p.opacity);
        EXPECT_FLOAT_EQ(o.brushSharpnessSlider->value(), p.softness);
        EXPECT_NE(built(), brush);
        EXPECT_FLOAT_EQ(painting().brushRadius(), 40);
    }
}

TEST_F(PainterControls, TheBrushAsLastLeftComesBackOnTheNextOpening)
{
    open(800, 600, false);
    const auto* o = &painter->outlets();
    driver.tap(driver.findByTag(603));  // soft and faint: opacity 0.5, softness 0.4
    settle();
    const ui::Point thumb = thumbOf(*o->brushWidthSlider);
    driver.drag(thumb, {thumb.x + 80, thumb.y});
    settle();
    const float diameter = o->brushWidthSlider->value();
    ASSERT_GT(diameter, 2.0f);

    open(800, 600, false);
    o = &painter->outlets();
    EXPECT_FLOAT_EQ(o->brushWidthSlider->value(), diameter);
    EXPECT_FLOAT_EQ(o->brushOpacitySlider->value(), 0.5f);
    EXPECT_FLOAT_EQ(o->brushSharpnessSlider->value(), 0.4f);
    EXPECT_FLOAT_EQ(painting().brushRadius(), 40 * diameter) << "the kept brush paints";

    // A kept value the slider cannot take leaves that slider at its default.
    auto& defaults = fnd::UserDefaults::standard();
    defaults.setFloat(9, k_Painting_Brush_Diameter);
    defaults.setObject(fnd::Value("soft"), k_Painting_Brush_Opacity);
    open(800, 600, false);
    o = &painter->outlets();
    EXPECT_FLOAT_EQ(o->brushWidthSlider->value(), 1);
    EXPECT_FLOAT_EQ(o->brushOpacitySlider->value(), 1);
    EXPECT_FLOAT_EQ(o->brushSharpnessSlider->value(), 0.4f);
}

// A slider's moves keep the brush in memory only; the file is written once,
// whichever way the painter is left.
TEST_F(PainterControls, SliderMovesLeaveTheDefaultsFileAloneAndEveryWayOutWritesTheBrush)
{
    auto& defaults = fnd::UserDefaults::standard();
    // Only this screen writes the file while the case runs, not the
    // defaults' own background save; the later tests have it back.
    defaults.setAutosaveDelay(std::chrono::hours(1));
    struct AutosaveBack {
        fnd::UserDefaults& defaults;
        ~AutosaveBack() { defaults.setAutosaveDelay(fnd::UserDefaults::kDefaultAutosaveDelay); }
    } autosaveBack{defaults};
    struct Way {
        const char* name;
        std::function<void(PainterControls&)> leave;
    };
    const std::vector<Way> ways = {
        {"Done", [](PainterControls& t) { t.tapTitled("Done"); }},
        {"Cancel", [](PainterControls& t) { t.tapTitled("Cancel"); }},
        {"Close", [](PainterControls& t) { t.tapTitled("Close"); }},
        {"Escape", [](PainterControls& t) { EXPECT_TRUE(t.driver.pressKey({"Escape"})); }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        presenter = std::make_shared<ui::ViewController>();
        open(800, 600, false);
        const auto& o = painter->outlets();
        ASSERT_TRUE(defaults.synchronize());
        const auto before = FileManager::readFile(defaults.filePath());
        ASSERT_TRUE(before.ok());

        tapTitled("Soft faint");  // opacity 0.5, softness 0.4
        const ui::Point thumb = thumbOf(*o.brushWidthSlider);
        driver.drag(thumb, {thumb.x + 80, thumb.y});
        settle();
        const float diameter = o.brushWidthSlider->value();
        ASSERT_GT(diameter, 2.0f);
        EXPECT_FLOAT_EQ(defaults.floatForKey(k_Painting_Brush_Diameter), diameter) << "kept at once";
        EXPECT_TRUE(FileManager::readFile(defaults.filePath()).value() == *before) << "no write per move";

        const int left = owner->fx + owner->dismiss;
        way.leave(*this);
        driver.advance(0);
        ASSERT_EQ(owner->fx + owner->dismiss, left + 1) << "the painter was left";
        auto written = fnd::PropertyList::propertyListWithContentsOfFile(defaults.filePath());
        ASSERT_TRUE(written.ok());
        EXPECT_FLOAT_EQ((*written)[k_Painting_Brush_Diameter].floatValue(), diameter);
        EXPECT_FLOAT_EQ((*written)[k_Painting_Brush_Opacity].floatValue(), 0.5f);
        EXPECT_FLOAT_EQ((*written)[k_Painting_Brush_Softness].floatValue(), 0.4f);
        for (std::string_view key : {k_Painting_Brush_Diameter, k_Painting_Brush_Softness, k_Painting_Brush_Opacity})
            defaults.removeObjectForKey(key);
    }
}

TEST_F(PainterControls, NoControlLiesOverThePictureSoAStrokeBegunAnywhereOnItPaints)
{
    open();
    const ui::Rect picture = painting().frame();
    const float zoom = painting().scale();
    // Points of the picture's left part, where controls have lain, and its corners.
    for (const ui::Point at :
         {ui::Point{110, 435}, ui::Point{60, 380}, ui::Point{150, 500},
          ui::Point{picture.minX() + 40, picture.minY() + 40}, ui::Point{picture.maxX() - 40, picture.maxY() - 40}}) {
        SCOPED_TRACE(testing::Message() << at.x << ", " << at.y);
        ASSERT_TRUE(picture.contains(at));
        EXPECT_EQ(driver.window().hitTest(at, nullptr), &painting());
        const float x = (at.x - picture.minX()) / zoom, y = (at.y - picture.minY()) / zoom;
        dot(x, y);
        EXPECT_EQ(coverage(int(x), int(y)), 255);
    }
    for (const auto* slider : {painter->outlets().brushWidthSlider.get(), painter->outlets().brushOpacitySlider.get(),
                               painter->outlets().brushSharpnessSlider.get()}) {
        EXPECT_TRUE(ui::HeadlessDriver::isVisible(*slider));
        EXPECT_FALSE(slider->convertRectToView(slider->bounds(), nullptr).intersects(picture));
    }
}

TEST_F(PainterControls, TheBrushIsSolidToItsCoreFadesToItsRadiusAndPaintsFainterThanItShows)
{
    open(800, 600, false);
    const auto& o = painter->outlets();
    struct Case {
        float opacity;
        int core;  // the painting brush's alpha inside the core
    };
    // Diameter 1, softness 0.4: the core reaches 12, the brush 20.
    for (const Case& c : {Case{1.0f, 128}, Case{0.5f, 32}}) {
        SCOPED_TRACE(c.opacity);
        painter->btnClearAll(nullptr);
        o.brushOpacitySlider->setValue(c.opacity);
        painter->redrawBrushView();
        dot(400, 300);
        for (int r : {0, 6, 11})
            EXPECT_NEAR(coverage(400 + r, 300), c.core, 1) << r;
        EXPECT_LT(coverage(400 + 16, 300), c.core);
        for (int r : {20, 24, 40})
            EXPECT_EQ(coverage(400 + r, 300), 0) << r;
        // The preview shows the brush at its full opacity.
        const auto& preview = *o.selectedBrushView->image()->bitmap();
        const auto centre = preview.pixels(gfx::AlphaInfo::PremultipliedLast);
        EXPECT_NEAR(centre[(size_t(256) * preview.width() + 256) * 4 + 3], 255 * c.opacity, 1);
    }
    // The outline: a faint ring at the brush's reach, a solid one at its core.
    const auto& outline = *o.brushOutletView->image()->bitmap();
    ASSERT_EQ(outline.width(), 220);
    const auto ring = outline.pixels(gfx::AlphaInfo::PremultipliedLast);
    const auto alphaAt = [&](int x) { return int(ring[(size_t(110) * 220 + size_t(x)) * 4 + 3]); };
    EXPECT_EQ(alphaAt(110), 0);
    EXPECT_NEAR(alphaAt(110 + 20), 128, 8);
    EXPECT_GT(alphaAt(110 + 12), 230);
    EXPECT_EQ(alphaAt(110 + 16), 0);
    EXPECT_EQ(o.drawPreviewBrush->image(), o.brushOutletView->image());
}

TEST_F(PainterControls, ReverseTwiceInvertsTheMaskTwiceAsTwoStepsAndTellsTheToolbarEachTime)
{
    open();
    stroke(250, 600, 200);
    tapTitled("Reverse");
    EXPECT_EQ(g_tex_direction, 0) << "the reversal lives in the mask";
    EXPECT_EQ(coverage(400, 200), 0);
    EXPECT_EQ(coverage(400, 500), 255);
    tapTitled("Reverse");
    EXPECT_EQ(coverage(400, 200), 255);
    EXPECT_EQ(coverage(400, 500), 0);
    ASSERT_EQ(painting().undoActions().size(), 3u);
    EXPECT_TRUE(painting().undoActions()[1].action.starts_with("invert: "));
    EXPECT_TRUE(painting().undoActions()[2].action.starts_with("invert: "));
    EXPECT_EQ(owner->toolbar->flagsSeen, (std::vector<std::int32_t>{0, 0}));

    // The effect toolbar itself takes the flag over as its setting.
    auto toolbar = std::make_shared<FilterPreviewVC>();
    struct ToolbarOwner : RecordingOwner {
        std::shared_ptr<FilterPreviewVC> panel;
        std::shared_ptr<MaskReverseReceiver> m_filter_preview_vc() override { return panel; }
    };
    auto withPanel = std::make_shared<ToolbarOwner>();
    withPanel->panel = toolbar;
    painter->setDelegate(withPanel);
    fnd::UserDefaults::standard().setBool(true, kReversedMaskKey);
    tapTitled("Reverse");
    EXPECT_FALSE(fnd::UserDefaults::standard().boolForKey(kReversedMaskKey));
    EXPECT_FALSE(toolbar->reverseMask());
}

TEST_F(PainterControls, TheRecentMaskButtonIsLitOnlyWhenThereIsOne)
{
    open();
    EXPECT_FALSE(painter->outlets().buttonRecentMask->isEnabled());
    EXPECT_FLOAT_EQ(painter->outlets().buttonRecentMask->alpha(), 0.5f);
    stroke(250, 600, 200);
    tapTitled("Done");
    driver.advance(0);
    ASSERT_TRUE(FileManager::fileExists(maskFilePath(MaskFile::RecentMask)));
    open();
    EXPECT_TRUE(painter->outlets().buttonRecentMask->isEnabled());
    EXPECT_FLOAT_EQ(painter->outlets().buttonRecentMask->alpha(), 1.0f);
    painter->btnClearAll(nullptr);
    tapTitled("Recent mask");
    EXPECT_EQ(coverage(400, 200), 255);
    EXPECT_EQ(painting().undoActions().size(), 1u);
    EXPECT_TRUE(painter->undoButton()->isEnabled());
}

TEST_F(PainterControls, TheOperationsNothingCallsListForgetAndShowTheSpinner)
{
    const std::string folder = maskFolderPath(kUserMasksFolderName);
    ASSERT_TRUE(FileManager::createDirectory(folder).ok());
    const auto now = std::filesystem::file_time_type::clock::now();
    int age = 3;
    for (const char* name : {"b.msk", "a.msk", "c.msk"}) {
        const std::string path = fnd::Paths::appendingPathComponent(folder, name);
        ASSERT_TRUE(FileManager::writeFileAtomically(path, "x").ok());
        std::filesystem::last_write_time(path, now - std::chrono::hours(age--));
    }
    const auto sorted = GLPaintingViewController::contentsOfDirectoryAtPathSorted(folder);
    ASSERT_TRUE(sorted);
    std::vector<std::string> names;
    for (const auto& entry : *sorted) {
        names.push_back(entry["path"].string());
        EXPECT_TRUE(entry["lastModDate"].isDate());
    }
    EXPECT_EQ(names, (std::vector<std::string>{"c.msk", "a.msk", "b.msk"}));
    EXPECT_EQ(GLPaintingViewController::validSaveMaskName(), "mask3.msk");
    EXPECT_EQ(GLPaintingViewController::loadMaskNameWithIndex(1), "a.msk");
    EXPECT_EQ(GLPaintingViewController::loadMaskNameWithIndex(3), "");
    {
        testing_support::LogCapture log;
        EXPECT_FALSE(GLPaintingViewController::contentsOfDirectoryAtPathSorted(folder + "/none"));
        EXPECT_TRUE(log.contains("Error in reading files: ")) << log.text();
    }

    fnd::UserDefaults::standard().setBool(true, k_Need_To_Load_Undo);
    GLPaintingViewController::clearUndo();
    EXPECT_FALSE(fnd::UserDefaults::standard().boolForKey(k_Need_To_Load_Undo));

    open();
    painter->showActivityIndicator();
    const auto* back = painter->view()->viewWithTag(GLPaintingViewController::kActivityBackTag);
    const auto* spinner = painter->view()->viewWithTag(GLPaintingViewController::kActivityIndicatorTag);
    ASSERT_TRUE(back && spinner);
    EXPECT_EQ(back->frame(), ui::Rect(115, 195, 90, 90));
    EXPECT_FLOAT_EQ(back->alpha(), 0.7f);
    EXPECT_EQ(spinner->frame(), ui::Rect(145, 225, 30, 30));
    painter->hideActivityIndicator();
    EXPECT_FALSE(painter->view()->viewWithTag(GLPaintingViewController::kActivityBackTag));
    EXPECT_FALSE(painter->view()->viewWithTag(GLPaintingViewController::kActivityIndicatorTag));
}

}  // namespace
