// The message editor on its own: the tweet length, the titles, the panel's
// slide in and out on the driver's clock, the keyboard and the blocks.

#include "ShareScreenTest.h"

#include "ShareManager/UI/LikePreUploadingViewController.h"

#include "uikit/Keyboard.h"

#include <string>
#include <vector>

namespace {

using Editor = LikePreUploadingViewController;

class MessageEditorTest : public share_test::ShareScreenTest {
protected:
    void SetUp() override
    {
        ShareScreenTest::SetUp();
        ui::Keyboard::shared().reset();
    }
    void TearDown() override
    {
        if (root->modalViewController())
            root->dismissModalViewControllerAnimated(false);
        ShareScreenTest::TearDown();
    }

    // Presents the editor over the root screen; its slide has just begun.
    std::shared_ptr<Editor> present(int service, const std::string& message, Editor::Block done = {},
                                    Editor::Block cancel = {})
    {
        auto editor = Editor::controllerWithDoneBlock(std::move(done), std::move(cancel));
        editor->setServiceType(service);
        editor->setMessage(message);
        root->presentModalViewController(editor, false);
        driver.runUntilIdle();
        return editor;
    }

    // Where the panel's top is on screen now.
    static ui::Float panelTop(const Editor& editor)
    {
        const ui::Layer::Presentation shown = editor.movableView()->layer().presentation();
        return shown.position.y - shown.bounds.size.height / 2;
    }

    static ui::KeyPress key(const char* name)
    {
        ui::KeyPress press;
        press.key = name;
        return press;
    }
};

TEST_F(MessageEditorTest, TweetLengthStaysBelowTheLimit)
{
    const std::string emoji = "\xF0\x9F\x98\x80";  // two UTF-16 units
    struct Case {
        const char* name;
        int service;
        std::string start;
        bool backspaceFirst;
        std::string typed;
        std::string expected;
    } cases[] = {
        {"139: one more refused", 1, std::string(139, 'a'), false, "b", std::string(139, 'a')},
        {"139: delete one, type one", 1, std::string(139, 'a'), true, "b", std::string(138, 'a') + "b"},
        {"paste reaching 140 refused whole", 1, std::string(130, 'a'), false, "0123456789", std::string(130, 'a')},
        {"paste reaching 139 accepted", 1, std::string(129, 'a'), false, "0123456789",
         std::string(129, 'a') + "0123456789"},
        {"138 plus an emoji refused", 1, std::string(138, 'a'), false, emoji, std::string(138, 'a')},
        {"137 plus an emoji accepted", 1, std::string(137, 'a'), false, emoji, std::string(137, 'a') + emoji},
        {"Facebook has no limit", 0, "", false, std::string(500, 'f'), std::string(500, 'f')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto editor = present(c.service, c.start);
        settle();
        ASSERT_TRUE(editor->descriptionTextView()->isFirstResponder());
        if (c.backspaceFirst) {
            ASSERT_TRUE(driver.pressKey(key("Backspace")));
        }
        driver.type(c.typed);
        EXPECT_EQ(editor->editedMessage(), c.expected);
        root->dismissModalViewControllerAnimated(false);
        settle();
    }
}

TEST_F(MessageEditorTest, TitleAndPostButtonByService)
{
    const gfx::ImageRef badge = gfx::Image::named("share_facebook_btn.png");
    ASSERT_TRUE(badge);
    struct Case {
        int service;
        const char* title;
        gfx::ImageRef postImage;
    } cases[] = {
        {0, "Post to Facebook", badge}, {1, "Tweet it", nullptr}, {7, "Share", nullptr},  // the interface's own
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.service);
        auto editor = present(c.service, "hello");
        EXPECT_EQ(editor->titleLabel()->text(), c.title);
        EXPECT_EQ(editor->postButton()->imageForState(ui::ControlStateNormal), c.postImage);
        EXPECT_EQ(editor->descriptionTextView()->text(), "hello");
        root->dismissModalViewControllerAnimated(false);
        settle();
    }
    EXPECT_EQ(Editor().serviceType(), Editor::kServiceTwitter);
}

TEST_F(MessageEditorTest, PanelSlidesDownThenTheKeyboardComesUp)
{
    auto editor = present(0, "hello");
    const ui::Float height = editor->movableView()->frame().size.height;
    EXPECT_FLOAT_EQ(panelTop(*editor), -height);
    driver.advance(0.25);
    EXPECT_GT(panelTop(*editor), -height);
    EXPECT_LT(panelTop(*editor), 0);
    EXPECT_FALSE(ui::Keyboard::shared().isVisible());
    driver.advance(0.26);
    EXPECT_FLOAT_EQ(panelTop(*editor), 0);
    EXPECT_TRUE(editor->descriptionTextView()->isFirstResponder());
    EXPECT_TRUE(ui::Keyboard::shared().isVisible());

    // A tap around the panel lowers it.
    ASSERT_TRUE(driver.tap(editor->gestureRecognizersView()));
    driver.runUntilIdle();
    EXPECT_FALSE(editor->descriptionTextView()->isFirstResponder());
    EXPECT_FALSE(ui::Keyboard::shared().isVisible());
}

TEST_F(MessageEditorTest, ThePreviewShowsAndKeepsTheKeyboardDown)
{
    auto editor = Editor::controllerWithDoneBlock({}, {});
    const gfx::ImageRef logo = picture(48, 48);
    editor->showPreviewViewWithImage(logo, "Lumetra on iTunes", "the description", "the caption");
    EXPECT_TRUE(editor->showPresetView());
    root->presentModalViewController(editor, false);
    settle();

    EXPECT_EQ(editor->postPreviewView()->superview(), editor->movableView());
    EXPECT_EQ(editor->postPreviewNameLabel()->text(), "Lumetra on iTunes");
    EXPECT_EQ(editor->postPreviewDescriptionLabel()->text(), "the description");
    EXPECT_EQ(editor->postPreviewCaptionLabel()->text(), "the caption");
    EXPECT_EQ(editor->postPreviewImageView()->image(), logo);
    EXPECT_FLOAT_EQ(editor->postPreviewBackgroundView()->layer().cornerRadius(), 10);
    EXPECT_FLOAT_EQ(panelTop(*editor), 0);
    EXPECT_FALSE(editor->descriptionTextView()->isFirstResponder());
    EXPECT_FALSE(ui::Keyboard::shared().isVisible());
}

TEST_F(MessageEditorTest, PostAndCancelSlideAwayBeforeTheirBlock)
{
    struct Case {
        const char* button;
        bool withBlocks;
    } cases[] = {{"Post", true}, {"Cancel", true}, {"Post", false}, {"Cancel", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.button) + (c.withBlocks ? " with blocks" : " without blocks"));
        std::vector<std::string> ran;
        std::weak_ptr<Editor> weakEditor;
        auto record = [&](const char* which) {
            return [&ran, &weakEditor, which] {
                auto editor = weakEditor.lock();
                ran.push_back(std::string(which) + ": " + (editor ? editor->editedMessage() : "gone"));
            };
        };
        auto editor = c.withBlocks ? present(0, "typed", record("done"), record("cancel")) : present(0, "typed");
        weakEditor = editor;
        settle();
        driver.type(" more");
        const ui::Float height = editor->movableView()->frame().size.height;

        ASSERT_TRUE(driver.tap(std::string(c.button) == "Post" ? editor->postButton() : editor->cancelButton()));
        driver.runUntilIdle();
        EXPECT_FALSE(ui::Keyboard::shared().isVisible());
        driver.advance(0.45);
        EXPECT_TRUE(ran.empty());
        EXPECT_GT(panelTop(*editor), -height);
        driver.advance(0.1);
        EXPECT_FLOAT_EQ(panelTop(*editor), -height);
        EXPECT_EQ(editor->view()->backgroundColor(), ui::Color::clear());
        const std::vector<std::string> expected = !c.withBlocks ? std::vector<std::string>{}
            : std::string(c.button) == "Post"                   ? std::vector<std::string>{"done: typed more"}
                                                                : std::vector<std::string>{"cancel: typed more"};
        EXPECT_EQ(ran, expected);
        root->dismissModalViewControllerAnimated(false);
        settle();
    }
}

}  // namespace
