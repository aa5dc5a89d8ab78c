// Leaving the painter: Done stores, Cancel rolls back to the opening and
// stores, dismiss stores nothing; each against a recording owner.

#include "PainterScreenSupport.h"

#include "support/LogCapture.h"

namespace {

using namespace painter_test;
using fnd::FileManager;

TEST_F(PainterScreen, DoneShowsTheWaitingViewStoresThenTellsTheOwnerOnce)
{
    open();
    stroke(200, 600, 150);
    stroke(200, 600, 300);
    ASSERT_EQ(painting().undoActions().size(), 2u);
    painting().doUndo();

    // Three presses at one instant (taps at points: a tap aimed at another
    // view would let the multi-click interval pass first).
    driver.tap(driver.centerOf(*viewTitled("Done")));
    driver.tap(driver.centerOf(*viewTitled("Cancel")));
    driver.tap(driver.centerOf(*viewTitled("Done")));
    EXPECT_EQ(owner->waiting->frame(), ui::Rect(30, 10, 120, 90));
    EXPECT_EQ(owner->waiting->superview(), painter->view().get());
    EXPECT_EQ(owner->fx, 0) << "the store waits for the next turn";
    driver.advance(0);
    EXPECT_EQ(owner->fx, 1);
    EXPECT_TRUE(owner->maskExistedAtFX);
    driver.advance(1);
    EXPECT_EQ(owner->fx, 1) << "later presses while leaving do nothing";

    auto list = fnd::PropertyList::propertyListWithContentsOfFile(undoActionsPath());
    ASSERT_TRUE(list.ok());
    EXPECT_EQ(list->count(), 2u);
    EXPECT_EQ(fnd::UserDefaults::standard().integerForKey(k_Current_Undo_Index), 1);
    EXPECT_TRUE(fnd::UserDefaults::standard().boolForKey(k_Need_To_Load_Undo));
    const auto raw = FileManager::readFile(landscapeMaskPath()).value();
    ASSERT_EQ(raw.size(), 4194304u);
    EXPECT_EQ(raw[(150 * 1024 + 400) * 4], 255) << "the first stroke";
    EXPECT_EQ(raw[(300 * 1024 + 400) * 4], 0) << "the undone one";
    EXPECT_EQ(FileManager::readFile(maskFilePath(MaskFile::RecentMask)).value(), raw);
}

TEST_F(PainterScreen, DoneWithNothingPaintedClearsKeepingTheJPEGCopy)
{
    struct Case {
        const char* name;
        std::function<void(PainterScreen&)> visit;
    };
    const std::vector<Case> cases = {
        {"nothing painted", [](PainterScreen&) {}},
        {"only reverses", [](PainterScreen& t) { t.tapTitled("Reverse"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(FileManager::createDirectory(maskFolderPath(kUserMasksFolderName)).ok());
        ASSERT_TRUE(FileManager::writeFileAtomically(maskFilePath(MaskFile::CurrentMask), "old").ok());
        ASSERT_TRUE(FileManager::writeFileAtomically(maskFilePath(MaskFile::CurrentMaskImage), "old copy").ok());
        open();
        c.visit(*this);
        tapTitled("Done");
        driver.advance(0);
        EXPECT_FALSE(FileManager::fileExists(maskFilePath(MaskFile::CurrentMask)));
        EXPECT_TRUE(FileManager::fileExists(maskFilePath(MaskFile::CurrentMaskImage)));
        EXPECT_TRUE(painting().undoActions().empty());
        EXPECT_EQ(g_tex_direction, 0);
    }
    EXPECT_EQ(owner->fx, 2);
}

}  // namespace

namespace {

// A stored visit of three strokes (rows 100, 200 and 300), left with Done.
void storeThreeStrokes(PainterScreen& t)
{
    t.open();
    for (float y : {100.0f, 200.0f, 300.0f})
        t.stroke(250, 600, y);
    t.tapTitled("Done");
    t.driver.advance(0);
}

std::vector<std::string> stepActions(PaintingView& painting)
{
    std::vector<std::string> actions;
    for (const auto& step : painting.undoActions())
        actions.push_back(step.action);
    return actions;
}

TEST_F(PainterScreen, CancelBringsBackTheOpeningsStepsMaskAndFilesByteForByte)
{
    struct Case {
        const char* name;
        std::function<void(PainterScreen&)> visit;
    };
    const std::vector<Case> cases = {
        {"painted", [](PainterScreen& t) { t.stroke(250, 600, 450); }},
        {"undone below the opening, then painted",
         [](PainterScreen& t) {
             t.tapTitled("Undo");
             t.tapTitled("Undo");
             t.stroke(250, 600, 450);
             t.stroke(250, 600, 500);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        storeThreeStrokes(*this);
        const auto filesBefore = maskFileBytes();
        ASSERT_EQ(filesBefore.size(), 4u);
        open();
        ASSERT_TRUE(painter->isUndoLoaded());
        ASSERT_EQ(painter->undoIndexOnEnterence(), 3);
        const auto stepsBefore = stepActions(painting());
        std::map<std::string, fnd::Data> stepFilesBefore;
        for (const auto& step : painting().undoActions())
            stepFilesBefore[MaskUndoHistory::stepFilePath(step)] =
                fnd::FileManager::readFile(MaskUndoHistory::stepFilePath(step)).value();

        c.visit(*this);
        tapTitled("Cancel");
        driver.advance(0);

        EXPECT_EQ(stepActions(painting()), stepsBefore);
        EXPECT_EQ(painting().currentUndoIndex(), 3);
        EXPECT_EQ(coverage(400, 300), 255) << "step 3's mask";
        EXPECT_EQ(coverage(400, 450), 0);
        EXPECT_EQ(fnd::UserDefaults::standard().integerForKey(k_Current_Undo_Index), 3);
        EXPECT_TRUE(maskFileBytes() == filesBefore) << "every mask file as it was";
        for (const auto& [path, bytes] : stepFilesBefore)
            EXPECT_TRUE(fnd::FileManager::readFile(path).value() == bytes) << path;
        EXPECT_EQ(fnd::FileManager::contentsOfDirectory(maskFolderPath(kUndoMasksStackFolderName))->size(), 3u);
    }
}

TEST_F(PainterScreen, CancelAfterClearBringsBackTheRecentMaskAsOneStepWhenItIsWhole)
{
    struct Case {
        const char* name;
        std::function<void()> spoilRecent;
        bool comesBack;
    };
    const std::vector<Case> cases = {
        {"whole", [] {}, true},
        {"missing", [] { (void)fnd::FileManager::removeItem(maskFilePath(MaskFile::RecentMask)); }, false},
        {"truncated",
         [] {
             const auto bytes = fnd::FileManager::readFile(maskFilePath(MaskFile::RecentMask)).value();
             const fnd::Data half(bytes.begin(), bytes.begin() + long(bytes.size() / 2));
             ASSERT_TRUE(fnd::FileManager::writeFileAtomically(maskFilePath(MaskFile::RecentMask), half).ok());
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        storeThreeStrokes(*this);
        c.spoilRecent();
        open();
        tapTitled("Clear");
        EXPECT_EQ(coverage(400, 100), 0);
        testing_support::LogCapture log;
        tapTitled("Cancel");
        driver.advance(0);
        if (c.comesBack) {
            ASSERT_EQ(painting().undoActions().size(), 1u);
            EXPECT_TRUE(painting().undoActions()[0].action.starts_with("mask: "));
            EXPECT_EQ(coverage(400, 100), 255);
            EXPECT_EQ(coverage(400, 300), 255);
        } else {
            EXPECT_TRUE(painting().undoActions().empty());
            EXPECT_EQ(coverage(400, 100), 0);
            EXPECT_TRUE(log.contains("the mask is left empty")) << log.text();
        }
        // Whatever was stored is a whole mask.
        for (const std::string& path : {maskFilePath(MaskFile::CurrentMask), landscapeMaskPath()}) {
            if (fnd::FileManager::fileExists(path)) {
                EXPECT_EQ(fnd::FileManager::readFile(path)->size(), 4194304u) << path;
            }
        }
    }
    EXPECT_EQ(owner->fx, 6);
}

TEST_F(PainterScreen, DismissRefitsStoresNothingAndTellsTheOwner)
{
    open();
    stroke(250, 600, 200);
    const ui::Rect fitted = painting().frame();
    driver.pinch({400, 400}, 100, 200);
    ASSERT_NE(painting().frame(), fitted);
    tapTitled("Close");
    EXPECT_EQ(painting().frame(), fitted);
    EXPECT_EQ(owner->dismiss, 1);
    driver.advance(1);
    EXPECT_EQ(owner->fx, 0);
    EXPECT_TRUE(maskFileBytes().empty());
    EXPECT_FALSE(fnd::FileManager::fileExists(undoActionsPath()));
}

}  // namespace
