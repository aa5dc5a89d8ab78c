// The main screen's share button and the chooser it opens, the mail
// hand-off on the loopback mail sink, and an editor's save to the album.

#include "HandOffScreenTest.h"

#include "ShareManager/VTShareManager.h"
#include "services/PhotoLibrary.h"

#include "GLPaintingViewController/Utils/AccessoryAlertView.h"

#include "foundation/Paths.h"

#include "support/loopback/MailAndPrintServers.h"

#include "graphics/ImageCodec.h"

#include "uikit/TextField.h"

#include <algorithm>
#include <filesystem>

namespace {

using kestrova_test::HandOffScreenTest;
using kestrova_test::photo;

class ShareTest : public HandOffScreenTest {
protected:
    // The chooser over a loaded photo, asked to mail it.
    std::shared_ptr<ImageServiceSelectViewController> mailFromTheChooser()
    {
        c = showMainScreen();
        loadPhoto(*c, 300, 200);
        c->select_image_service();
        settle();
        auto chooser = c->image_service_select_vc();
        c->image_service_select_view_controller(*chooser, c->selected_image());
        settle();
        return chooser;
    }
    std::shared_ptr<KestrovaViewController> c;
};

TEST_F(ShareTest, ShareOpensTheChooserOverTheWorkingImageAndItsCancelDropsIt)
{
    c = showMainScreen();
    for (auto share :
         {&KestrovaViewController::on_btn_save_result, &KestrovaViewController::on_btn_save_result_in_preview}) {
        ((*c).*share)();
        settle();
        EXPECT_FALSE(c->image_service_select_vc()) << "no working image, nothing to share";
        EXPECT_FALSE(c->presentedViewController());
    }
    loadPhoto(*c, 300, 200);

    ASSERT_TRUE(tapTitled("Share"));
    auto chooser = c->image_service_select_vc();
    ASSERT_TRUE(chooser);
    EXPECT_EQ(chooser->nibName(), "ImageServiceSelectViewController");
    EXPECT_EQ(c->presentedViewController(), chooser);
    EXPECT_EQ(chooser->image(), c->selected_image());
    EXPECT_EQ(chooser->modalTransitionStyle(), ui::ModalTransitionStyle::CrossDissolve);
    EXPECT_EQ(c->modalPresentationStyle(), ui::ModalPresentationStyle::CurrentContext);

    ASSERT_TRUE(tapTitled("Cancel"));
    EXPECT_FALSE(c->image_service_select_vc());
    EXPECT_FALSE(c->presentedViewController());

    c->on_btn_save_result_in_preview();
    settle();
    ASSERT_TRUE(c->image_service_select_vc());
    EXPECT_EQ(c->image_service_select_vc()->image(), c->selected_image());
}

TEST_F(ShareTest, DocumentsSavesBehindAWaitingAlert)
{
    std::filesystem::remove_all(fnd::Paths::documentsDirectory());
    c = showMainScreen();
    loadPhoto(*c, 300, 200);
    ASSERT_TRUE(tapTitled("Share"));
    ASSERT_TRUE(driver.tap(driver.findByTitle("Documents")));

    // Shown at once, before the save (on another thread) reports.
    auto* waiting = dynamic_cast<AccessoryAlertView*>(driver.visibleAlert());
    ASSERT_TRUE(waiting);
    EXPECT_EQ(waiting->title(), "Saving...");
    EXPECT_EQ(waiting->numberOfButtons(), 0);
    const auto spinner = std::find_if(
        waiting->accessoryView()->subviews().begin(), waiting->accessoryView()->subviews().end(),
        [](const ui::ViewRef& v) { return dynamic_cast<ui::ActivityIndicatorView*>(v.get()) && !v->isHidden(); });
    ASSERT_NE(spinner, waiting->accessoryView()->subviews().end());
    EXPECT_EQ((*spinner)->frame(), ui::Rect(121, 75, 30, 30));

    ASSERT_TRUE(waitFor([&] { return driver.visibleAlert() && driver.visibleAlert()->title().empty(); }));
    EXPECT_TRUE(alertMessage().starts_with("Image saved to your documents folder (")) << alertMessage();
    EXPECT_EQ(ui::AlertView::shownCount(), 1u) << "the waiting alert is gone";
    EXPECT_FALSE(VTShareManager::defaultManager()->hasWaitingAlert());
    std::vector<std::string> saved;
    for (const auto& entry : std::filesystem::directory_iterator(fnd::Paths::documentsDirectory()))
        saved.push_back(entry.path());
    ASSERT_EQ(saved.size(), 1u);
    auto decoded = gfx::decodeImageFile(saved[0]);
    ASSERT_TRUE(decoded.ok()) << decoded.error().localizedDescription();
    EXPECT_EQ(decoded->bitmap->width(), 300);
    EXPECT_EQ(decoded->bitmap->height(), 200);
}

TEST_F(ShareTest, MailWithoutAnAccountSaysSo)
{
    auto chooser = mailFromTheChooser();
    ASSERT_TRUE(driver.visibleAlert());
    EXPECT_EQ(driver.visibleAlert()->title(), "");
    EXPECT_EQ(driver.visibleAlert()->message(), "You have no email account");
    EXPECT_FALSE(chooser->presentedViewController());
}

TEST_F(ShareTest, MailAttachesTheJPEGWithTheStoreLinkAndTheFinishDismissesTheComposer)
{
    auto sink = testing_support::SMTPSink::start();
    ASSERT_TRUE(sink);
    testing_support::writeSettingsFile("mail_smtp_url = smtp://127.0.0.1:" + std::to_string(sink->port) +
                                       "\nmail_from = editor@example.test\nmail_starttls = off\n"
                                       "store_page_url = https://store.example.test/lumetra\n");
    auto chooser = mailFromTheChooser();
    auto composer = std::dynamic_pointer_cast<svc::MailComposeViewController>(chooser->presentedViewController());
    ASSERT_TRUE(composer);
    EXPECT_EQ(composer->modalPresentationStyle(), ui::ModalPresentationStyle::FormSheet);

    auto fields = driver.findAll([](const ui::View& v) { return dynamic_cast<const ui::TextField*>(&v) != nullptr; });
    ASSERT_FALSE(fields.empty());
    auto* to = *std::min_element(fields.begin(), fields.end(),
                                 [](ui::View* a, ui::View* b) { return a->frame().origin.y < b->frame().origin.y; });
    static_cast<ui::TextField*>(to)->setText("friend@example.test");
    ASSERT_TRUE(tapTitled("Send"));
    ASSERT_TRUE(waitFor([&] { return !composer->isSending(); }));
    settle();
    EXPECT_FALSE(driver.visibleAlert());
    EXPECT_FALSE(chooser->presentedViewController()) << "the finish dismisses the composer";
    EXPECT_EQ(c->presentedViewController(), chooser) << "the chooser stays";

    const auto messages = sink->messages();
    ASSERT_EQ(messages.size(), 1u);
    const auto& parts = messages[0].parts;
    const auto html = std::find_if(parts.begin(), parts.end(), [](const auto& p) { return p.type == "text/html"; });
    ASSERT_NE(html, parts.end());
    EXPECT_EQ(std::string(html->content.begin(), html->content.end()),
              "<body>Made with <a href=\"https://store.example.test/lumetra\">Lumetra</a></body>");
    const auto jpeg = std::find_if(parts.begin(), parts.end(), [](const auto& p) { return p.fileName == "image.jpg"; });
    ASSERT_NE(jpeg, parts.end());
    EXPECT_EQ(jpeg->type, "image/jpeg");
    auto decoded = gfx::decodeImage(jpeg->content);
    ASSERT_TRUE(decoded.ok());
    EXPECT_EQ(decoded->bitmap->width(), 300);
    EXPECT_EQ(decoded->bitmap->height(), 200);
}

TEST_F(ShareTest, AnEditorsSaveLandsInThePicturesFolderWithTheOrientationKept)
{
    const auto pictures = [] {
        std::vector<std::string> paths;
        for (const auto& album : svc::PhotoLibrary::scan(svc::PhotoLibrary::rootPath()))
            for (const auto& picture : album.pictures)
                paths.push_back(picture.path);
        return paths;
    };
    const auto before = pictures();
    c = showMainScreen();
    c->setMetadataForCurrentImage(fnd::Value::dictionary({{"Orientation", 6}}));
    auto editor = std::make_shared<ui::ViewController>();
    c->image_editor_view_controller(*editor, photo(40, 30), true);
    ASSERT_TRUE(waitFor([&] { return driver.visibleAlert() != nullptr; }));
    EXPECT_EQ(alertMessage(),
              "Image saved to your photo albums! (" +
                  fnd::Paths::abbreviatingWithTildeInPath(svc::PhotoLibrary::rootPath()) + ")");

    std::vector<std::string> saved;
    for (const std::string& path : pictures())
        if (std::find(before.begin(), before.end(), path) == before.end())
            saved.push_back(path);
    ASSERT_EQ(saved.size(), 1u);
    auto decoded = gfx::decodeImageFile(saved[0]);
    ASSERT_TRUE(decoded.ok()) << decoded.error().localizedDescription();
    EXPECT_EQ(decoded->bitmap->width(), 40);
    EXPECT_EQ(decoded->bitmap->height(), 30);
    EXPECT_EQ(decoded->orientation, gfx::Orientation::Right);
}

}  // namespace
