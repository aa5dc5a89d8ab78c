// The mask painter's undo history without GL: step names and trims, the
// rollback Cancel needs, and which stored histories are taken on opening.

#include "GLPaintingViewController/Shared/MaskUndoHistory.h"

#include "support/LogCapture.h"
#include "support/TestHome.h"

#include "foundation/FileManager.h"
#include "foundation/Paths.h"
#include "foundation/PropertyList.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using fnd::FileManager;
using fnd::Paths;

constexpr uint64_t kStepLength = 64;

class UndoHistory : public ::testing::Test {
public:
    void SetUp() override
    {
        root = testing_support::makeTempFolder("history");
        folder = Paths::appendingPathComponent(root, "UndoMasksStack");
        listPath = Paths::appendingPathComponent(root, "undoActions");
        ASSERT_TRUE(FileManager::createDirectory(folder).ok());
    }

    std::string inFolder(const std::string& name) const { return Paths::appendingPathComponent(folder, name); }

    // A step file of kStepLength bytes, all `fill`.
    void writeStepFile(const std::string& path, uint8_t fill = 7, uint64_t length = kStepLength)
    {
        const std::vector<uint8_t> bytes(length, fill);
        ASSERT_TRUE(FileManager::writeFileAtomically(path, bytes).ok());
    }

    // Records a stroke as the painting view does: trim, file, step.
    void stroke(MaskUndoHistory& history, std::string_view action = MaskUndoHistory::kMaskAction)
    {
        history.trimToIndex();
        const std::string path = history.nextStepPath();
        writeStepFile(path);
        history.append(action, path);
    }

    std::vector<std::string> folderNames() const { return FileManager::contentsOfDirectory(folder).value(); }

    // A stored history of `count` steps, written as Done writes it.
    void storeHistory(int count, int index)
    {
        MaskUndoHistory history(folder);
        for (int i = 0; i < count; ++i)
            stroke(history);
        history.setCurrentIndex(index);
        ASSERT_TRUE(history.save(listPath).ok());
    }

    std::string root, folder, listPath;
};

TEST_F(UndoHistory, StepsAreNamedAfterTheLargestFileAndTrimmedFromTheTop)
{
    MaskUndoHistory history(folder);
    EXPECT_FALSE(history.isUndoEnabled());
    for (int i = 0; i < 3; ++i)
        stroke(history);
    EXPECT_EQ(history.currentIndex(), 3);
    EXPECT_EQ(history.steps()[2].action, "mask: " + inFolder("mask2.msk"));

    struct Indices {
        int index, forUndo, forRedo;
    };
    for (const Indices& c : {Indices{0, 0, 0}, Indices{1, 0, 1}, Indices{2, 0, 2}, Indices{3, 1, 3}}) {
        history.setCurrentIndex(c.index);
        EXPECT_EQ(history.indexForUndo(), c.forUndo) << c.index;
        EXPECT_EQ(history.indexForRedo(), c.forRedo) << c.index;
        EXPECT_EQ(history.isUndoEnabled(), c.index > 0) << c.index;
    }

    // Three strokes, two undos, a stroke: two steps, the second "mask1.msk".
    history.setCurrentIndex(1);
    stroke(history);
    ASSERT_EQ(history.steps().size(), 2u);
    EXPECT_EQ(history.steps()[1].action, "mask: " + inFolder("mask1.msk"));
    EXPECT_EQ(history.currentIndex(), 2);
    EXPECT_EQ(folderNames(), (std::vector<std::string>{"mask0.msk", "mask1.msk"}));

    EXPECT_TRUE(history.hasMaskStep());
    MaskUndoHistory inverted(folder);
    stroke(inverted, MaskUndoHistory::kInvertAction);
    EXPECT_FALSE(inverted.hasMaskStep());
    EXPECT_EQ(MaskUndoHistory::stepFilePath(inverted.steps()[0]), inFolder("mask2.msk"));
}

TEST_F(UndoHistory, TrimsRemoveEveryRecordButDeleteOnlyStepFilesOfTheFolder)
{
    const std::string outside = Paths::appendingPathComponent(root, "x");
    const std::string elsewhere = Paths::appendingPathComponent(root, "mask1.msk");
    const std::string lookalike = inFolder("mask1.msk.keep");
    const std::string own = inFolder("mask0.msk");
    for (const auto& path : {outside, elsewhere, lookalike, own})
        writeStepFile(path);
    MaskUndoHistory history(folder);
    history.setSteps({
        {"mask: " + own, 0},
        {"", 0},                           // once kept for ever, so the trim never ended
        {"mask: " + folder + "/../x", 0},  // climbs out of the folder
        {"mask: " + elsewhere, 0},         // a step file's name, in another folder
        {"invert: " + lookalike, 0},       // not a step file's name
        {"paint: " + own, 0},              // no action of ours
    });
    history.setCurrentIndex(0);
    history.trimToIndex();
    EXPECT_TRUE(history.steps().empty());
    EXPECT_FALSE(FileManager::fileExists(own)) << "its own file goes";
    for (const auto& path : {outside, elsewhere, lookalike})
        EXPECT_TRUE(FileManager::fileExists(path)) << path;
}

TEST_F(UndoHistory, CancelGetsTheEntryStepsBackAfterUndoAndPaintAndDoneDropsThemForGood)
{
    storeHistory(3, 3);
    MaskUndoHistory history(folder);
    ASSERT_TRUE(history.restore(listPath, 3, kStepLength));
    const auto entry = history.steps();

    // Undo below the entry, then paint: the trim drops entry steps but
    // keeps their files, and the new step takes a fresh name.
    history.setCurrentIndex(1);
    stroke(history);
    EXPECT_EQ(history.steps()[1].action, "mask: " + inFolder("mask3.msk"));
    EXPECT_EQ(folderNames().size(), 4u);

    history.rollBackToEntry();
    EXPECT_EQ(history.currentIndex(), 3);
    ASSERT_EQ(history.steps().size(), 3u);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(history.steps()[i].action, entry[i].action);
    EXPECT_EQ(folderNames(), (std::vector<std::string>{"mask0.msk", "mask1.msk", "mask2.msk"}));

    // The same visit ended with Done: the dropped entry files go then.
    history.setCurrentIndex(1);
    stroke(history);
    history.commit();
    EXPECT_EQ(folderNames(), (std::vector<std::string>{"mask0.msk", "mask3.msk"}));
    history.rollBackToEntry();
    EXPECT_EQ(history.steps().size(), 2u);
}

TEST_F(UndoHistory, AStoredHistoryIsTakenWholeOrDiscardedWhole)
{
    struct Case {
        const char* name;
        std::function<void(UndoHistory&)> spoil;
        int64_t index;
        bool taken;
    };
    const std::vector<Case> cases = {
        {"sound", [](UndoHistory&) {}, 2, true},
        {"index 0", [](UndoHistory&) {}, 0, true},
        {"no list", [](UndoHistory& t) { (void)FileManager::removeItem(t.listPath); }, 2, false},
        {"not a list", [](UndoHistory& t) { ASSERT_TRUE(FileManager::writeFileAtomically(t.listPath, "<plist").ok()); },
         2, false},
        {"index above the steps", [](UndoHistory&) {}, 4, false},
        {"index below 0", [](UndoHistory&) {}, -1, false},
        {"missing step file", [](UndoHistory& t) { (void)FileManager::removeItem(t.inFolder("mask1.msk")); }, 2, false},
        {"short step file", [](UndoHistory& t) { t.writeStepFile(t.inFolder("mask2.msk"), 7, kStepLength - 1); }, 2,
         false},
        {"step outside the folder",
         [](UndoHistory& t) {
             fnd::Value list = fnd::PropertyList::propertyListWithContentsOfFile(t.listPath).value();
             list.mutableArray()[1].set("action", "mask: " + t.folder + "/../mask1.msk");
             t.writeStepFile(Paths::appendingPathComponent(t.root, "mask1.msk"));
             ASSERT_TRUE(fnd::PropertyList::writePropertyList(list, t.listPath).ok());
         },
         2, false},
        {"two steps, one file",
         [](UndoHistory& t) {
             fnd::Value list = fnd::PropertyList::propertyListWithContentsOfFile(t.listPath).value();
             list.mutableArray()[1].set("action", "mask: " + t.inFolder("mask0.msk"));
             ASSERT_TRUE(fnd::PropertyList::writePropertyList(list, t.listPath).ok());
         },
         2, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        (void)FileManager::removeItem(folder);
        ASSERT_TRUE(FileManager::createDirectory(folder).ok());
        storeHistory(3, 3);
        writeStepFile(inFolder("mask9.msk"));  // left by a stroke after the last Done
        c.spoil(*this);
        testing_support::LogCapture log;
        MaskUndoHistory history(folder);
        EXPECT_EQ(history.restore(listPath, c.index, kStepLength), c.taken);
        if (c.taken) {
            EXPECT_EQ(history.steps().size(), 3u);
            EXPECT_EQ(history.currentIndex(), c.index);
            EXPECT_EQ(history.entryIndex(), c.index);
            EXPECT_EQ(folderNames(), (std::vector<std::string>{"mask0.msk", "mask1.msk", "mask2.msk"}));
            EXPECT_FALSE(log.contains("discarded"));
        } else {
            EXPECT_TRUE(history.steps().empty());
            EXPECT_EQ(history.currentIndex(), 0);
            EXPECT_TRUE(folderNames().empty());
            EXPECT_FALSE(FileManager::fileExists(listPath));
            EXPECT_TRUE(log.contains("discarded")) << log.text();
        }
    }
    EXPECT_TRUE(FileManager::fileExists(Paths::appendingPathComponent(root, "mask1.msk")));
}

TEST_F(UndoHistory, TheListIsAnArrayOfActionsAndReverseFlags)
{
    MaskUndoHistory history(folder);
    stroke(history);
    stroke(history, MaskUndoHistory::kInvertAction);
    const fnd::Value expected = fnd::Value::array({
        fnd::Value::dictionary({{"action", "mask: " + inFolder("mask0.msk")}, {"invert_state", 0}}),
        fnd::Value::dictionary({{"action", "invert: " + inFolder("mask1.msk")}, {"invert_state", 0}}),
    });
    EXPECT_EQ(history.propertyList(), expected);
    ASSERT_TRUE(history.save(listPath).ok());
    EXPECT_EQ(fnd::PropertyList::propertyListWithContentsOfFile(listPath).value(), expected);
}

}  // namespace
