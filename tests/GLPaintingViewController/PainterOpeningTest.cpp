// Opening the painter over what an earlier visit left: the history taken
// or discarded, the masks of a small landscape picture, the whole road from
// a drag to the files and back, and what a crash during Done leaves.

#include "PainterScreenSupport.h"

#include "support/GLTestSupport.h"
#include "support/LogCapture.h"

#include "OptionsViewController/OptionsKeys.h"
#include "support/TestHome.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

using namespace painter_test;
using fnd::FileManager;

constexpr uint64_t kRawLength = 4194304;

void storeStrokes(PainterScreen& t, std::initializer_list<float> rows)
{
    t.open();
    for (float y : rows)
        t.stroke(250, 600, y);
    t.tapTitled("Done");
    t.driver.advance(0);
}

std::vector<std::string> stepFolderNames()
{
    auto names = FileManager::contentsOfDirectory(maskFolderPath(kUndoMasksStackFolderName));
    return names ? *names : std::vector<std::string>{};
}

TEST_F(PainterScreen, OpeningTakesTheLastHistoryOnlyWhenUndoWasLeftOnAndItHoldsTogether)
{
    struct Case {
        const char* name;
        std::function<void()> leave;
        bool taken;
    };
    const auto stepFile = [](int n) {
        return fnd::Paths::appendingPathComponent(maskFolderPath(kUndoMasksStackFolderName),
                                                  "mask" + std::to_string(n) + ".msk");
    };
    const std::vector<Case> cases = {
        {"as Done left it", [] {}, true},
        {"undo left off", [] { GLPaintingViewController::clearUndo(); }, false},
        {"a step file missing", [&] { (void)FileManager::removeItem(stepFile(1)); }, false},
        {"a step file short",
         [&] { ASSERT_TRUE(FileManager::writeFileAtomically(stepFile(2), fnd::Data(kRawLength - 4, 0)).ok()); }, false},
        {"the index above the steps", [] { fnd::UserDefaults::standard().setInteger(4, k_Current_Undo_Index); }, false},
        {"no step list", [] { (void)FileManager::removeItem(undoActionsPath()); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        storeStrokes(*this, {100, 200, 300});
        c.leave();
        open();
        EXPECT_EQ(painter->isUndoLoaded(), c.taken);
        if (c.taken) {
            EXPECT_EQ(painting().undoActions().size(), 3u);
            EXPECT_EQ(painter->undoIndexOnEnterence(), 3);
            EXPECT_TRUE(painter->undoButton()->isEnabled());
            EXPECT_EQ(coverage(400, 300), 255) << "the stored mask is shown";
        } else {
            EXPECT_TRUE(painting().undoActions().empty());
            EXPECT_EQ(painter->undoIndexOnEnterence(), 0);
            EXPECT_TRUE(stepFolderNames().empty());
            EXPECT_FALSE(FileManager::fileExists(undoActionsPath()));
            EXPECT_EQ(fnd::UserDefaults::standard().integerForKey(k_Current_Undo_Index), 0);
            EXPECT_FALSE(painter->undoButton()->isEnabled());
        }
    }
}

TEST_F(PainterScreen, ASmallLandscapePairIsStoredRoundedUpWithAJPEGCopyOfItsOwnSize)
{
    open(200, 100);
    ASSERT_FLOAT_EQ(painting().scale(), 4);
    // Across the middle, clear of the sliders at the left: the 64-texel
    // brush covers 16 picture rows at zoom 4.
    stroke(60, 195, 50);
    tapTitled("Done");
    driver.advance(0);
    const auto raw = FileManager::readFile(landscapeMaskPath()).value();
    ASSERT_EQ(raw.size(), 131072u);
    const auto pixel = [&](int x, int y) {
        const size_t i = (size_t(y) * 256 + size_t(x)) * 4;
        return std::array<uint8_t, 4>{raw[i], raw[i + 1], raw[i + 2], raw[i + 3]};
    };
    EXPECT_EQ(pixel(0, 0), (std::array<uint8_t, 4>{0, 0, 0, 255}));
    EXPECT_EQ(pixel(220, 10), (std::array<uint8_t, 4>{0, 0, 0, 0}));
    EXPECT_EQ(pixel(100, 50), (std::array<uint8_t, 4>{255, 255, 255, 255}));
    const auto copy = gfx::Image::decodeFile(maskFilePath(MaskFile::CurrentMaskImage));
    ASSERT_TRUE(copy.ok());
    ASSERT_EQ((*copy)->size(), gfx::Size(200, 100));
    const auto grey = (*copy)->bitmap()->pixels(gfx::AlphaInfo::PremultipliedLast);
    const auto red = [&](int x, int y) { return grey[(size_t(y) * 200 + size_t(x)) * 4]; };
    EXPECT_GT(red(100, 50), 250);
    for (int x = 0; x < 200; x += 7) {
        EXPECT_LT(red(x, 0), 5) << x;
        EXPECT_LT(red(x, 99), 5) << x;
    }
    // The portrait companion: 100 x 200 in 128 x 256.
    EXPECT_EQ(FileManager::readFile(maskFilePath(MaskFile::CurrentMask))->size(), 131072u);
}

TEST_F(PainterScreen, EndToEndADragIsStoredAndShowsAgainWithUndoOnTheNextOpening)
{
    open(800, 600, false);
    const ui::Point from = pictureToWindow(250, 200), to = pictureToWindow(650, 200);
    driver.drag(from, to, 20);
    driver.advance(0.1);
    const auto isRed = [&](ui::Point p) {
        const uint32_t argb = driver.pixelAt(p);
        return ((argb >> 16) & 0xFF) > 200 && ((argb >> 8) & 0xFF) < 60;
    };
    EXPECT_TRUE(isRed(pictureToWindow(450, 200)));
    EXPECT_FALSE(isRed(pictureToWindow(450, 400)));
    tapTitled("Done");
    driver.advance(0);
    EXPECT_EQ(owner->fx, 1);
    for (const std::string& path : {maskFilePath(MaskFile::CurrentMask), maskFilePath(MaskFile::CurrentMaskImage),
                                    landscapeMaskPath(), maskFilePath(MaskFile::RecentMask), undoActionsPath()})
        EXPECT_TRUE(FileManager::fileExists(path)) << path;

    open(800, 600, false);
    EXPECT_TRUE(isRed(pictureToWindow(450, 200))) << "the stored mask shows";
    EXPECT_FALSE(isRed(pictureToWindow(450, 400)));
    ASSERT_TRUE(painter->undoButton()->isEnabled());
    tapTitled("Undo");
    EXPECT_FALSE(isRed(pictureToWindow(450, 200)));
    EXPECT_TRUE(painter->redoButton()->isEnabled());
    screenshot();
}

TEST_F(PainterScreen, WithBothAidsOnTheOutlineAndThePanelFollowTheFingerOverTheRedBand)
{
    auto& defaults = fnd::UserDefaults::standard();
    defaults.setBool(true, OptionsViewControllerShowBrushOutlineKey);
    defaults.setBool(true, OptionsViewControllerShowDrawingPreviewKey);
    open(800, 600, false);
    const auto& o = painter->outlets();
    const float y = 250;
    driver.touchDown(pictureToWindow(250, y));
    for (float x = 300; x <= 650; x += 50) {
        const ui::Point finger = pictureToWindow(x, y);
        driver.touchMove(finger);
        ASSERT_FALSE(o.brushOutletView->isHidden());
        EXPECT_EQ(o.brushOutletView->center(), finger);
        EXPECT_FALSE(o.drawPreviewBaseView->isHidden());
        EXPECT_FALSE(o.drawPreviewBrush->isHidden());
    }
    // The panel sits in the top corner away from the finger.
    EXPECT_EQ(o.drawPreviewBaseView->frame().origin.y, 0);
    const auto isRed = [&](ui::Point p) {
        const uint32_t argb = driver.pixelAt(p);
        return ((argb >> 16) & 0xFF) > 200 && ((argb >> 8) & 0xFF) < 60;
    };
    EXPECT_TRUE(isRed(pictureToWindow(450, y)));
    // The panel shows the band around the finger too.
    const ui::Rect panel = o.drawPreviewBaseView->frame();
    EXPECT_TRUE(isRed({panel.midX() - 30, panel.midY()}));
    driver.touchUp(pictureToWindow(650, y));
    screenshot();
    EXPECT_TRUE(o.brushOutletView->isHidden());
    EXPECT_TRUE(o.drawPreviewBaseView->isHidden());
    for (float x : {300.0f, 450.0f, 600.0f})
        EXPECT_TRUE(isRed(pictureToWindow(x, y))) << x;
    EXPECT_FALSE(isRed(pictureToWindow(450, y + 60)));
    EXPECT_FALSE(isRed(pictureToWindow(450, y - 60)));
}

TEST(PainterWithoutGL, CreationAnswersNullAndSaysWhy)
{
    const std::string folder = testing_support::makeTempFolder("nogl");
    const std::string out = folder + "/child.out", log = folder + "/child.log";
    // Mesa leaves a few allocations of the driver it failed to load behind.
    const int status = gl_test::runChild(
        "PainterWithoutGLChild.*",
        {"GALLIUM_DRIVER=nonexistent", "KESTROVA_GL_CHILD_OUTPUT=" + out, "ASAN_OPTIONS=detect_leaks=0"}, log);
    EXPECT_EQ(status, 0) << testing_support::readFileText(log);
    EXPECT_EQ(testing_support::readFileText(out), "null");
}

// Runs only as the child of the test above, where GL cannot draw.
TEST(PainterWithoutGLChild, CreationAnswersNull)
{
    if (!gl_test::childOutput())
        GTEST_SKIP() << "runs as the child of PainterWithoutGL";
    ui::HeadlessDriver driver;
    testing_support::LogCapture log;
    const auto grey = painting_test::solid(80, 60, gfx::AlphaInfo::NoneSkipLast, {100, 100, 100, 255});
    const auto painter = GLPaintingViewController::create(grey, grey);
    EXPECT_FALSE(painter);
    EXPECT_TRUE(log.contains("Mask painter: not opened")) << log.text();
    std::ofstream(gl_test::childOutput()) << (painter ? "painter" : "null");
}

// ---- a crash during Done's store

constexpr const char* kCrashSetting = "KESTROVA_PAINTER_CRASH_AT";
constexpr const char* kStartingHomeSetting = "KESTROVA_PAINTER_STARTING_HOME";
constexpr int kStoppedStatus = 42, kNotReachedStatus = 43;

// Makes KESTROVA_HOME another home while it lives.
class HomeSwitch {
public:
    explicit HomeSwitch(const std::string& home) : previous_(std::getenv("KESTROVA_HOME"))
    {
        setenv("KESTROVA_HOME", home.c_str(), 1);
        fnd::UserDefaults::resetStandardForTesting();
    }
    ~HomeSwitch()
    {
        setenv("KESTROVA_HOME", previous_.c_str(), 1);
        fnd::UserDefaults::resetStandardForTesting();
    }

private:
    std::string previous_;
};

// Whether the mask file at `path` is whole: the raw length, or a JPEG of the picture.
bool isWhole(const std::string& path)
{
    auto bytes = FileManager::readFile(path);
    if (!bytes)
        return false;
    if (path.ends_with(".x")) {
        auto image = gfx::Image::decode(*bytes);
        return image && (*image)->size() == gfx::Size(800, 600);
    }
    return bytes->size() == kRawLength;
}

// The home every folder of the editor lies in now.
std::string currentHome() { return std::getenv("KESTROVA_HOME"); }

// The mask files by their paths below the home.
std::map<std::string, fnd::Data> maskFilesBelowHome()
{
    const std::string home = currentHome();
    std::map<std::string, fnd::Data> files;
    for (auto& [path, bytes] : maskFileBytes())
        files[path.substr(home.size())] = bytes;
    return files;
}

// Copies the Library and preferences folders of one home into another; the
// step list names its files by full paths, which move with the home.
void copyHome(const std::string& from, const std::string& to)
{
    ASSERT_TRUE(FileManager::createDirectory(to).ok());
    for (const char* folder : {"Library", "Preferences"}) {
        (void)FileManager::removeItem(to + "/" + folder);
        ASSERT_TRUE(FileManager::copyItem(from + "/" + folder, to + "/" + folder).ok()) << folder;
    }
    const std::string list =
        to + "/Library/" + std::string(kGLPaintingFolderName) + "/" + std::string(kUndoActionsFileName);
    std::string text = FileManager::readTextFile(list).value();
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    ASSERT_TRUE(FileManager::writeFileAtomically(list, text).ok());
}

TEST_F(PainterScreen, ACrashAtAnyStepOfDoneLeavesEveryFileOldOrNewAndTheHistoryWhole)
{
    // The visit before: three strokes left with Done, the home every child starts from.
    storeStrokes(*this, {100, 200, 300});
    painter.reset();
    driver.setRootViewController(nullptr);
    fnd::UserDefaults::standard().synchronize();
    const auto before = maskFilesBelowHome();
    ASSERT_EQ(before.size(), 4u);
    const std::string folder = testing_support::makeTempFolder("crash");
    const std::string startingHome = folder + "/home";
    copyHome(currentHome(), startingHome);

    int stopsReached = 0;
    for (int write = 0;; ++write) {
        SCOPED_TRACE(testing::Message() << "stopped at write " << write);
        const std::string out = folder + "/" + std::to_string(write) + ".out";
        const std::string log = folder + "/" + std::to_string(write) + ".log";
        const int status = gl_test::runChild("PainterScreen.PainterCrashChildStopsDuringDone",
                                             {std::string(kCrashSetting) + "=" + std::to_string(write),
                                              std::string(kStartingHomeSetting) + "=" + startingHome,
                                              "KESTROVA_GL_CHILD_OUTPUT=" + out},
                                             log);
        const std::string childHome = testing_support::readFileText(out);
        ASSERT_FALSE(childHome.empty()) << testing_support::readFileText(log);
        if (status == kNotReachedStatus) {
            std::filesystem::remove_all(childHome);
            break;
        }
        ASSERT_EQ(status, kStoppedStatus) << testing_support::readFileText(log);
        ++stopsReached;
        {
            HomeSwitch home(childHome);
            for (const auto& [path, bytes] : maskFilesBelowHome()) {
                const auto old = before.find(path);
                EXPECT_TRUE((old != before.end() && old->second == bytes) || isWhole(childHome + path)) << path;
            }
            open();
            ASSERT_TRUE(painter->isUndoLoaded());
            const size_t steps = painting().undoActions().size();
            EXPECT_TRUE(steps == 3 || steps == 4) << steps;
            EXPECT_EQ(stepFolderNames().size(), steps);
            EXPECT_EQ(coverage(400, 100), 255);
            painter.reset();
            driver.setRootViewController(nullptr);
        }
        std::filesystem::remove_all(childHome);
    }
    EXPECT_GE(stopsReached, 6) << "the JPEG copy, two raw masks, the recent copy, the list and the defaults";
}

// Runs only as the child of the test above: from the home the parent left,
// paints a fourth stroke and stops the process at one atomic write of Done's
// store. The home stays for the parent to look at.
TEST_F(PainterScreen, PainterCrashChildStopsDuringDone)
{
    const char* crashAt = std::getenv(kCrashSetting);
    const char* startingHome = std::getenv(kStartingHomeSetting);
    if (!crashAt || !startingHome || !gl_test::childOutput())
        GTEST_SKIP() << "runs as the child of the crash test";
    std::ofstream(gl_test::childOutput()) << testing_support::testHome();
    copyHome(startingHome, testing_support::testHome());
    fnd::UserDefaults::resetStandardForTesting();

    open();
    ASSERT_TRUE(painter->isUndoLoaded());
    stroke(250, 600, 450);
    const int stopAt = std::atoi(crashAt);
    int writes = 0;
    fnd::FileManager::setAtomicWriteHookForTesting([&](fnd::FileManager::AtomicWriteStage stage, const std::string&) {
        if (stage == fnd::FileManager::AtomicWriteStage::Commit && writes++ == stopAt)
            std::_Exit(kStoppedStatus);
        return 0;
    });
    tapTitled("Done");
    driver.advance(0);
    std::_Exit(kNotReachedStatus);
}

}  // namespace
