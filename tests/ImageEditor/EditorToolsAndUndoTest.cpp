// The tool picker and its question, Done, Cancel, and Undo with its file.

#include "EditorScreenTest.h"

#include "support/LogCapture.h"
#include "support/ScopedFileHooks.h"

#include "uikit/AlertView.h"

#include "foundation/FileManager.h"

#include <cerrno>

using editor_test::argbPixels;
using editor_test::blockPhoto;
using editor_test::flatPhoto;

namespace {

class EditorToolsTest : public editor_test::EditorScreenTest {
protected:
    // Mode 4 with a preview shown that the full image does not have yet.
    void previewGamma()
    {
        editor->setMode(4);
        releaseGammaAt(0.5f);
        ASSERT_TRUE(waitFor([&] { return editor->btn_apply->isEnabled(); }));
    }
    // Stores the starting image as the caller does, and waits until it is there.
    void storeStartingImage(const gfx::ImageRef& image)
    {
        const auto before = fnd::FileManager::readFile(ImageEditorViewController::undo_get_image_path());
        editor->undo_save_image(image);
        ASSERT_TRUE(waitFor([&] {
            auto now = fnd::FileManager::readFile(ImageEditorViewController::undo_get_image_path());
            return now.ok() && (!before.ok() || *now != *before);
        }));
    }
    // The alert shown now: no title, this message, these buttons in order.
    void expectQuestion(const std::string& message, const std::vector<std::string>& buttons, int cancelIndex)
    {
        ui::AlertView* question = driver.visibleAlert();
        ASSERT_NE(question, nullptr);
        EXPECT_EQ(question->title(), "");
        EXPECT_EQ(question->message(), message);
        std::vector<std::string> titles;
        for (int i = 0; i < question->numberOfButtons(); ++i)
            titles.push_back(question->buttonTitleAtIndex(i));
        EXPECT_EQ(titles, buttons);
        EXPECT_EQ(question->cancelButtonIndex(), cancelIndex);
    }
    // Undo, answered "Yes", until the waiting view has gone again.
    void undoToTheStart()
    {
        editor->on_undo_touched();
        expectQuestion("Are you sure you want to return to original image?\n\n", {"Yes", "No"}, -1);
        ASSERT_TRUE(driver.pressAlertButton("Yes"));
        EXPECT_EQ(editor->waiting_view->superview(), editor->view().get());
        ASSERT_TRUE(waitFor([&] { return editor->waiting_view->superview() == nullptr; }));
        settle();
    }
};

std::vector<std::pair<std::string, int32_t>> toolsOf(const ToolSelectTabViewController& tab)
{
    std::vector<std::pair<std::string, int32_t>> tools;
    const fnd::Value& list = tab.m_tools();
    for (size_t i = 0; i < list.count(); ++i)
        tools.emplace_back(list[i]["name"].string(), int32_t(list[i]["id"].intValue()));
    return tools;
}

}  // namespace

TEST_F(EditorToolsTest, ThePickerListsTheToolsAndSlidesUp)
{
    open(blockPhoto(300, 200));
    editor->on_tool_touched();
    auto picker = editor->tool_select_vc();
    ASSERT_NE(picker, nullptr);
    driver.advance(0.15);
    // Half way up at half time: an even pace (the centre goes from 384 + 768 to 384).
    EXPECT_NEAR(picker->view()->layer().presentation().position.y, 384 + 384, 1);
    driver.advance(0.16);
    const std::vector<std::pair<std::string, int32_t>> tools = {
        {"Preview", 0},
        {"Rotate / Flip", 1},
        {"Crop", 2},
        {"Alignment", 3},
        {"Brightness / Contrast", 9},
        {"Gamma", 4},
        {"Exposure", 5},
        {"Shadows", 7},
        {"Highlights", 8},
        {"Levels", 14},
        {"Hue / Saturation / Lightness", 10},
        {"Color Balance", 13},
        {"Color Temperature", 15},
        {"Sharpen", 11},
        {"Denoise", 12},
    };
    const std::vector<std::pair<std::string, int32_t>> effects = {
        {"Vintage", 16},      {"Posterize", 17},       {"Bloom", 18},
        {"Pencil Paint", 19}, {"Black And White", 21}, {"Invert", 22},
    };
    EXPECT_EQ(toolsOf(*picker->tools_vc()), tools);
    EXPECT_EQ(toolsOf(*picker->effects_vc()), effects);
    EXPECT_TRUE(editor->toolbars_hidden());
    EXPECT_EQ(picker->view()->frame(), editor->view()->bounds());

    // A choice slides the picker away and sets the mode.
    editor->tool_select_view_controller_tool_did_selected(*picker, 4);
    EXPECT_EQ(editor->mode(), 4);
    driver.advance(0.29);
    EXPECT_EQ(picker->view()->superview(), editor->view().get()) << "still sliding";
    driver.advance(0.02);
    EXPECT_EQ(picker->view()->superview(), nullptr);
    EXPECT_FALSE(editor->toolbars_hidden());
}

TEST_F(EditorToolsTest, PickingAToolWithUnappliedChangesAsksFirst)
{
    struct Case {
        const char* answer;
        bool picker_opens;
        bool applies;
    };
    const Case cases[] = {{"Cancel", false, false}, {"No", true, false}, {"Yes", true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        open(flatPhoto(400, 300, 100, 150, 200));
        previewGamma();
        const gfx::ImageRef preview = editor->img_canvas->image();
        tapTitled("Tools");
        expectQuestion("Apply Changes?", {"Cancel", "Yes", "No"}, 0);
        ASSERT_TRUE(driver.pressAlertButton(c.answer));
        if (c.applies) {
            EXPECT_EQ(editor->tool_select_vc(), nullptr) << "the picker waits for the apply";
            ASSERT_TRUE(waitFor([&] { return editor->tool_select_vc() != nullptr; }));
            EXPECT_TRUE(owner->dones.empty()) << "the waiting picker takes the place of Done";
            EXPECT_EQ(argbPixels(editor->img_canvas->image()), argbPixels(preview)) << "the full-size result";
        }
        settle();
        EXPECT_EQ(editor->tool_select_vc() != nullptr, c.picker_opens);
        if (c.answer == std::string("No")) {
            EXPECT_EQ(editor->img_canvas->image(), editor->image()) << "the changes were dropped";
            EXPECT_FALSE(editor->btn_apply->isEnabled());
        }
        if (c.answer == std::string("Cancel")) {
            EXPECT_EQ(editor->img_canvas->image(), preview) << "nothing happened";
        }
    }
}

TEST_F(EditorToolsTest, DoneHandsTheResultOverAndAppliesFirstWhenNeeded)
{
    open(flatPhoto(400, 300, 100, 150, 200));
    tapTitled("Done");
    ASSERT_EQ(owner->dones.size(), 1u);
    EXPECT_EQ(owner->dones[0].image, editor->image());
    EXPECT_FALSE(owner->dones[0].has_changed);

    previewGamma();
    const std::vector<uint8_t> preview = argbPixels(editor->img_canvas->image());
    tapTitled("Done");
    EXPECT_EQ(owner->dones.size(), 1u) << "not before the full-size run";
    EXPECT_NE(editor->alert_applying_changes(), nullptr);
    ASSERT_TRUE(waitFor([&] { return owner->dones.size() == 2; }));
    EXPECT_TRUE(owner->dones[1].has_changed);
    EXPECT_EQ(argbPixels(owner->dones[1].image), preview);
}

TEST_F(EditorToolsTest, CancelReachesTheOwner)
{
    open(blockPhoto(300, 200));
    tapTitled("Cancel");
    EXPECT_EQ(owner->cancels, 1);
    EXPECT_TRUE(owner->dones.empty());
}

TEST_F(EditorToolsTest, UndoReturnsToTheStartingImage)
{
    const gfx::ImageRef start = flatPhoto(320, 240, 30, 60, 90);
    open(start);
    storeStartingImage(start);
    previewGamma();
    editor->setMode(0);
    ASSERT_TRUE(editor->has_changed());
    EXPECT_TRUE(editor->btn_undo->isEnabled());
    ASSERT_NE(argbPixels(editor->image()), argbPixels(start));

    undoToTheStart();
    EXPECT_EQ(editor->mode(), 0);
    EXPECT_FALSE(editor->has_changed());
    EXPECT_FALSE(editor->btn_undo->isEnabled());
    ASSERT_EQ(editor->image()->pixelWidth(), 320);
    // A flat colour comes back from JPEG within a step or two.
    const std::vector<uint8_t> back = argbPixels(editor->image());
    for (size_t i = 0; i < back.size(); i += 4 * 997) {
        EXPECT_NEAR(back[i + 1], 30, 3);
        EXPECT_NEAR(back[i + 2], 60, 3);
        EXPECT_NEAR(back[i + 3], 90, 3);
    }
    EXPECT_EQ(editor->img_canvas->image(), editor->image());
}

TEST_F(EditorToolsTest, AnUnusableStartingImageChangesNothing)
{
    const gfx::ImageRef start = flatPhoto(320, 240, 30, 60, 90);
    open(start);
    storeStartingImage(start);
    const fnd::Data jpeg = *fnd::FileManager::readFile(ImageEditorViewController::undo_get_image_path());
    const struct {
        const char* name;
        std::optional<fnd::Data> content;  // none: no file
    } cases[] = {
        {"missing", std::nullopt},
        {"empty", fnd::Data{}},
        {"truncated", fnd::Data(jpeg.begin(), jpeg.begin() + ptrdiff_t(jpeg.size() / 3))},
        {"not an image", fnd::Data{'h', 'e', 'l', 'l', 'o'}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = ImageEditorViewController::undo_get_image_path();
        (void)fnd::FileManager::removeItem(path);
        if (c.content) {
            ASSERT_TRUE(fnd::FileManager::writeFileAtomically(path, std::span<const uint8_t>(*c.content)).ok());
        }
        previewGamma();
        editor->setMode(0);
        const gfx::ImageRef before = editor->image();
        testing_support::LogCapture log;
        undoToTheStart();
        EXPECT_EQ(editor->image(), before);
        EXPECT_TRUE(editor->has_changed());
        EXPECT_TRUE(log.contains("no starting image")) << log.text();
    }
}

// A write that dies before the new file is in place leaves the old one whole.
TEST_F(EditorToolsTest, AFailedStoreKeepsThePreviousStartingImage)
{
    const gfx::ImageRef first = flatPhoto(320, 240, 30, 60, 90);
    open(first);
    storeStartingImage(first);
    {
        testing_support::LogCapture log;
        testing_support::ScopedAtomicWriteHook failing([](auto stage, const std::string&) {
            return stage == fnd::FileManager::AtomicWriteStage::Commit ? EIO : 0;
        });
        editor->undo_save_image(flatPhoto(320, 240, 200, 10, 10));
        ASSERT_TRUE(waitFor([&] { return log.contains("cannot store the starting image"); })) << log.text();
    }
    previewGamma();
    editor->setMode(0);
    undoToTheStart();
    const std::vector<uint8_t> back = argbPixels(editor->image());
    ASSERT_EQ(back.size(), 320u * 240 * 4);
    EXPECT_NEAR(back[1], 30, 3);
    EXPECT_NEAR(back[2], 60, 3);
    EXPECT_FALSE(editor->has_changed());
}
