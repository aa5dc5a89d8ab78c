// The caption form on its own: its size buttons, texts and actions.

#include "ShareScreenTest.h"

#include "ShareManager/UI/ImageServicePreUploadingViewController.h"

#include <optional>
#include <string>
#include <vector>

namespace {

using share_test::ShareScreenTest;
using Form = ImageServicePreUploadingViewController;

// Records what the form tells its delegate.
class RecordingDelegate : public ImageServicePreUploadingViewControllerDelegate {
public:
    std::string imageServicePreUploadingUserNameForService(ImageServiceType type, Form& /*form*/) override
    {
        asked.push_back(type);
        return "kestrel";
    }
    void imageServicePreUploadingViewControllerDidFinish(Form& /*form*/) override { events.push_back("finish"); }
    void imageServicePreUploadingLogOutForService(ImageServiceType /*type*/, Form& /*form*/) override
    {
        events.push_back("log out");
    }
    void imageServicePreUploadingStartUploadingForService(ImageServiceType /*type*/, const std::string& description,
                                                          int resolutionImage, Form& /*form*/) override
    {
        events.push_back("upload " + description + " " + std::to_string(resolutionImage));
    }

    std::vector<ImageServiceType> asked;
    std::vector<std::string> events;
};

class PreUploadingFormTest : public ShareScreenTest {
protected:
    // The form over the root screen, its view loaded.
    std::shared_ptr<Form> showForm(ImageServiceType type, gfx::ImageRef image, UploadBlock block = {},
                                   std::optional<std::string> caption = {})
    {
        auto form = Form::initWithDelegate(delegate, type, std::move(image), std::move(block), std::move(caption));
        root->view()->addSubview(form->view());
        settle();
        return form;
    }

    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
};

TEST_F(PreUploadingFormTest, SizeButtonsOfferTheSmallerSizesCloseUp)
{
    const auto reference = showForm(ImageServiceType::Facebook, picture(3000, 2000));
    const ui::Rect frames[] = {reference->resolutionDefaultButton()->frame(), reference->resolution1Button()->frame(),
                               reference->resolution2Button()->frame(), reference->resolution3Button()->frame()};
    reference->view()->removeFromSuperview();

    // A hidden button shows as "-"; frames by the column they take.
    struct Case {
        int width, height;  // 0: no image
        std::vector<std::string> titles;
        std::vector<int> columns;
    } cases[] = {
        {3000, 2000, {"3000 x 2000", "1024 x 682", "800 x 533", "640 x 426"}, {0, 1, 2, 3}},
        {2000, 3000, {"2000 x 3000", "682 x 1024", "533 x 800", "426 x 640"}, {0, 1, 2, 3}},
        {900, 600, {"900 x 600", "-", "800 x 533", "640 x 426"}, {0, -1, 1, 2}},
        {700, 500, {"700 x 500", "-", "-", "640 x 457"}, {0, -1, -1, 1}},
        {1024, 768, {"1024 x 768", "-", "800 x 600", "640 x 480"}, {0, -1, 1, 2}},
        {0, 0, {"0 x 0", "-", "-", "-"}, {0, -1, -1, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        auto form = showForm(ImageServiceType::Facebook, c.width ? picture(c.width, c.height) : nullptr);
        ui::Button* buttons[] = {form->resolutionDefaultButton(), form->resolution1Button(), form->resolution2Button(),
                                 form->resolution3Button()};
        for (size_t i = 0; i < 4; ++i) {
            SCOPED_TRACE("button " + std::to_string(i));
            EXPECT_EQ(buttons[i]->isHidden() ? "-" : buttons[i]->currentTitle(), c.titles[i]);
            if (c.columns[i] >= 0) {
                EXPECT_EQ(buttons[i]->frame(), frames[c.columns[i]]);
            }
        }
        form->view()->removeFromSuperview();
    }
}

TEST_F(PreUploadingFormTest, TheChosenSizeButtonIsLit)
{
    const gfx::ImageRef plain = gfx::Image::named("resize_btn.png");
    const gfx::ImageRef lit = gfx::Image::named("resize_btn-on.png");
    ASSERT_TRUE(plain && lit);
    auto form = showForm(ImageServiceType::Flickr, picture(3000, 2000));
    ui::Button* buttons[] = {form->resolutionDefaultButton(), form->resolution1Button(), form->resolution2Button(),
                             form->resolution3Button()};
    for (int chosen : {0, 2, 3, 1, 0}) {
        SCOPED_TRACE(chosen);
        if (chosen || form->resolutionIndex()) {
            ASSERT_TRUE(driver.tap(buttons[chosen]));
        }
        EXPECT_EQ(form->resolutionIndex(), chosen);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(buttons[i]->backgroundImageForState(ui::ControlStateNormal), i == chosen ? lit : plain);
    }
}

TEST_F(PreUploadingFormTest, TitleCaptionAndNameByService)
{
    struct Case {
        ImageServiceType type;
        const char* title;
        const char* caption;
    } cases[] = {
        {ImageServiceType::Facebook, "Share to Facebook", "Photo processed with Kestrova App"},
        {ImageServiceType::Twitter, "Share to Twitter", "(taken with #Kestrova)"},
        {ImageServiceType::Flickr, "Share to Flickr", "Photo processed with Kestrova App"},
        {ImageServiceType::Tumblr, "Share to Tumblr", "Photo processed with Kestrova App"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        delegate->asked.clear();
        auto form = Form::initWithDelegate(delegate, c.type, picture(30, 20), {});
        EXPECT_TRUE(delegate->asked.empty());
        root->view()->addSubview(form->view());
        EXPECT_EQ(delegate->asked, std::vector<ImageServiceType>{c.type}) << "asked once, when the view loads";
        EXPECT_EQ(form->titleLabel()->text(), c.title);
        EXPECT_EQ(form->descriptionTextField()->text(), c.caption);
        EXPECT_EQ(form->userNameLabel()->text(), "kestrel");
        EXPECT_EQ(form->descriptionTextField()->returnKeyType(), ui::ReturnKeyType::Done);
        form->view()->removeFromSuperview();
    }
    auto retried = showForm(ImageServiceType::Twitter, picture(30, 20), {}, "my kept caption");
    screenshot();  // with KESTROVA_SCREENSHOTS set, the form as it looks
    EXPECT_EQ(retried->descriptionTextField()->text(), "my kept caption");
}

TEST_F(PreUploadingFormTest, ReturnOnlyEndsEditing)
{
    int uploads = 0;
    auto form = showForm(ImageServiceType::Facebook, picture(30, 20),
                         [&](const gfx::ImageRef&, const std::string&) { ++uploads; });
    ASSERT_TRUE(driver.tap(form->descriptionTextField()));
    ASSERT_TRUE(form->descriptionTextField()->isFirstResponder());
    EXPECT_TRUE(driver.pressKey({"Return"}));
    driver.advance(1);
    EXPECT_FALSE(form->descriptionTextField()->isFirstResponder());
    EXPECT_EQ(uploads, 0);
    EXPECT_TRUE(delegate->events.empty());
    EXPECT_EQ(form->view()->alpha(), 1);
}

TEST_F(PreUploadingFormTest, UploadHandsOverTheChosenSizeAfterTheFade)
{
    struct Case {
        int index;
        int width, height;
    } cases[] = {{0, 3000, 2000}, {3, 640, 426}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        const gfx::ImageRef image = picture(3000, 2000);
        std::vector<std::pair<gfx::ImageRef, std::string>> uploads;
        auto form =
            showForm(ImageServiceType::Flickr, image,
                     [&](const gfx::ImageRef& fitted, const std::string& text) { uploads.emplace_back(fitted, text); });
        ui::Button* sizes[] = {form->resolutionDefaultButton(), form->resolution1Button(), form->resolution2Button(),
                               form->resolution3Button()};
        ASSERT_TRUE(driver.tap(sizes[c.index]));
        form->descriptionTextField()->setText("over the hills");
        ASSERT_TRUE(driver.tap(driver.findByTitle("Upload")));
        driver.advance(0.49);
        EXPECT_TRUE(uploads.empty()) << "not before the fade ends";
        EXPECT_LT(form->view()->alpha(), 0.1);
        driver.advance(0.01);
        ASSERT_EQ(uploads.size(), 1u);
        if (c.index == 0) {
            EXPECT_EQ(uploads[0].first, image) << "the image itself";
        }
        EXPECT_EQ(uploads[0].first->pixelWidth(), c.width);
        EXPECT_EQ(uploads[0].first->pixelHeight(), c.height);
        EXPECT_EQ(uploads[0].second, "over the hills");
        EXPECT_EQ(form->view()->alpha(), 0);
        EXPECT_TRUE(delegate->events.empty());
        form->view()->removeFromSuperview();
    }
}

TEST_F(PreUploadingFormTest, CancelAndLogOutReachTheDelegateAfterTheFade)
{
    for (const char* button : {"Cancel", "Log Out"}) {
        SCOPED_TRACE(button);
        delegate->events.clear();
        auto form = showForm(ImageServiceType::Twitter, picture(30, 20));
        ASSERT_TRUE(driver.tap(driver.findByTitle(button)));
        driver.advance(0.25);
        EXPECT_TRUE(delegate->events.empty());
        driver.advance(0.25);
        EXPECT_EQ(delegate->events, std::vector<std::string>{button == std::string("Cancel") ? "finish" : "log out"});
        form->view()->removeFromSuperview();
    }
}

TEST_F(PreUploadingFormTest, WithoutAnUploadBlockTheDelegateIsAskedToUpload)
{
    auto form = showForm(ImageServiceType::Flickr, picture(3000, 2000));
    ASSERT_TRUE(driver.tap(form->resolution2Button()));
    ASSERT_TRUE(driver.tap(driver.findByTitle("Upload")));
    driver.advance(0.5);
    EXPECT_EQ(delegate->events, std::vector<std::string>{"upload Photo processed with Kestrova App 2"});
}

}  // namespace
