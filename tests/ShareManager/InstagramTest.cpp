// Handing the image to Instagram through the open-in menu, with the
// desktop's applications made from test entries.

#include "ShareScreenTest.h"
#include "ShareTestDesktop.h"

#include "support/SettingsFile.h"
#include "support/TestHome.h"

#include "foundation/FileManager.h"
#include "foundation/Paths.h"
#include "foundation/RunLoop.h"

#include <filesystem>
#include <optional>

namespace {

using share_test::ShareScreenTest;
using share_test::TestDesktop;

class InstagramTest : public ShareScreenTest {
protected:
    void SetUp() override
    {
        ShareScreenTest::SetUp();
        ui::Application::sharedApplication().registerURLScheme("instagram", [](const std::string&) { return true; });
    }
    void TearDown() override
    {
        ui::Application::sharedApplication().unregisterURLScheme("instagram");
        ShareScreenTest::TearDown();
    }
    VTShareManager::CompletionBlock record()
    {
        return [this](VTShareManager&, bool ok) { results.push_back(ok); };
    }
    std::string documentsFile(const char* name) const
    {
        return fnd::Paths::appendingPathComponent(fnd::Paths::documentsDirectory(), name);
    }

    TestDesktop desktop;
    std::vector<bool> results;
};

TEST_F(InstagramTest, TheChosenApplicationGetsTheInstagramFile)
{
    desktop.addRecorder("instagram.desktop", "Instagram", "X-Kestrova-Types=com.instagram.exclusivegram;");
    desktop.addRecorder("viewer.desktop", "Viewer", "MimeType=image/jpeg;");
    manager->shareImageWithInstagram(picture(612, 612), record(), root->view().get());
    auto controller = manager->documentInteractionController();
    ASSERT_TRUE(controller);
    EXPECT_EQ(controller->UTI(), "com.instagram.exclusivegram");
    EXPECT_EQ(controller->annotation()["InstagramCaption"].string(), "Picture edited with Kestrova");
    EXPECT_EQ(controller->URL().filePath(), documentsFile("image.igo"));
    ASSERT_TRUE(driver.visibleAlert());
    EXPECT_FALSE(driver.findByTitle("Viewer")) << "only Instagram's own type is offered first";
    ASSERT_TRUE(driver.tap(driver.findByTitle("Instagram")));
    ASSERT_TRUE(fnd::RunLoop::main().runUntil([&] { return std::filesystem::exists(desktop.record()); }, 30));
    EXPECT_EQ(fnd::FileManager::readTextFile(desktop.record()).value(), documentsFile("image.igo"));
    EXPECT_EQ(results, std::vector<bool>{true});
    EXPECT_TRUE(gfx::Image::decodeFile(documentsFile("image.igo")));
}

TEST_F(InstagramTest, RefusedWithoutCallingAnyone)
{
    struct Case {
        int width, height;
        bool installed;
        const char* title;
        const char* message;
    } cases[] = {
        {611, 2000, true, "Image is too small", "Image dimensions are too small to be shared to Instagram."},
        {2000, 611, true, "Image is too small", "Image dimensions are too small to be shared to Instagram."},
        {612, 612, false, "", "Please install Instagram to use this feature."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        results.clear();
        if (!c.installed)
            ui::Application::sharedApplication().unregisterURLScheme("instagram");
        manager->shareImageWithInstagram(picture(c.width, c.height), record(), root->view().get());
        ASSERT_TRUE(driver.visibleAlert());
        EXPECT_EQ(driver.visibleAlert()->title(), c.title);
        EXPECT_EQ(driver.visibleAlert()->message(), c.message);
        EXPECT_EQ(results, std::vector<bool>{false});
        ui::AlertView::dismissAllWithoutCallbacks();
    }
}

TEST_F(InstagramTest, WithoutAnInstagramApplicationEveryPhotoApplicationIsOffered)
{
    manager->shareImageWithInstagram(picture(700, 700), record(), root->view().get());
    EXPECT_EQ(results, std::vector<bool>{false}) << "nothing takes either file";
    EXPECT_FALSE(driver.visibleAlert());

    results.clear();
    desktop.addRecorder("viewer.desktop", "Viewer", "MimeType=image/png;image/jpeg;");
    manager->shareImageWithInstagram(picture(700, 700), record(), root->view().get());
    auto controller = manager->documentInteractionController();
    ASSERT_TRUE(controller);
    EXPECT_EQ(controller->URL().filePath(), documentsFile("image.ig"));
    EXPECT_EQ(controller->UTI(), "com.instagram.photo");
    EXPECT_TRUE(driver.findByTitle("Viewer"));
    EXPECT_TRUE(results.empty());
    // A touch beside the menu cancels it.
    driver.tap(ui::Point{5, 5});
    settle();
    EXPECT_EQ(results, std::vector<bool>{false});
}

TEST_F(InstagramTest, TheBlockHearsOncePerShare)
{
    desktop.addRecorder("instagram.desktop", "Instagram", "X-Kestrova-Types=com.instagram.exclusivegram;");
    manager->shareImageWithInstagram(picture(612, 612), record(), root->view().get());
    auto controller = manager->documentInteractionController();
    ASSERT_TRUE(controller);
    // The platform's two reports of one choice.
    manager->documentInteractionControllerDidEndSendingToApplication(*controller, "instagram.desktop");
    manager->documentInteractionControllerDidDismissOpenInMenu(*controller);
    EXPECT_EQ(results, std::vector<bool>{true});
    EXPECT_FALSE(manager->shareWithInstagramCompletionBlock());
}

}  // namespace
