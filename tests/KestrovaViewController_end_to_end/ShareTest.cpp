// The main screen's share button and the chooser it opens, every
// destination the chooser offers (on the loopback mail sink and printer and a
// test desktop), the mail hand-off, and an editor's save to the album.

#include "HandOffScreenTest.h"

#include "ImageEditorViewController/Editor/ImageEditorViewController.h"
#include "ShareManager/VTShareManager.h"

#include "postcard/screens/PCModalManager.h"

#include "uikit/AccessoryAlertView.h"
#include "uikit/Button.h"

#include "services/Pasteboard.h"
#include "services/PhotoLibrary.h"

#include "ShareManager/ShareTestDesktop.h"
#include "ShareManager/ShareTestNetwork.h"
#include "support/SettingsFile.h"

#include "foundation/FileManager.h"
#include "foundation/Paths.h"

#include "support/loopback/MailAndPrintServers.h"
#include "support/loopback/PostcardFakeService.h"

#include "graphics/ImageCodec.h"

#include <algorithm>
#include <array>
#include <cstdlib>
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

TEST_F(ShareTest, TheChooserDimsThePhotoBeingSharedInsteadOfBlackingItOut)
{
    c = showMainScreen();
    loadPhoto(*c, 300, 200);
    settle();
    // A point of the photo's red half, and what it shows before the chooser.
    const ui::Rect picture = c->view()->convertRectToView(shownPicture(*c), nullptr);
    const ui::Point red(picture.minX() + 8, picture.minY() + 8);  // clear of the chooser's panel
    auto channels = [&](uint32_t argb) {
        return std::array<int, 3>{int((argb >> 16) & 0xFF), int((argb >> 8) & 0xFF), int(argb & 0xFF)};
    };
    const std::array<int, 3> before = channels(driver.pixelAt(red));
    ASSERT_GT(before[0], 150) << "the photo's red half";

    ASSERT_TRUE(tapTitled("Share"));
    driver.finishAnimations();
    ASSERT_TRUE(c->image_service_select_vc());
    EXPECT_EQ(c->view()->window(), &driver.window()) << "the main screen stays on screen";
    const std::array<int, 3> behind = channels(driver.pixelAt(red));
    EXPECT_LT(behind[0], before[0]) << "dimmed";
    EXPECT_GT(behind[0], before[0] / 3) << "not blacked out";
    EXPECT_GT(behind[0], behind[2] + 40) << "still the photo's red";

    ASSERT_TRUE(tapTitled("Cancel"));
    driver.finishAnimations();
    EXPECT_EQ(channels(driver.pixelAt(red)), before);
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

TEST_F(ShareTest, EveryDestinationOfTheChooserDeliversThePhoto)
{
    auto sink = testing_support::SMTPSink::start();
    ASSERT_TRUE(sink);
    auto ipp = testing_support::IPPPrinter::start();
    ASSERT_TRUE(ipp);
    const std::string album = testing_support::makeTempFolder("album");
    testing_support::writeSettingsFile(
        "mail_smtp_url = smtp://127.0.0.1:" + std::to_string(sink->port) +
        "\nmail_from = editor@example.test\nmail_starttls = off\n"
        "print_extra_printers = " +
        ipp->uri + "\nphoto_library = " + album + "\n" +
        testing_support::PostcardFakeService::settingsWithoutService(std::string(40, 'P')));
    share_test::TestNetwork network;
    share_test::TestDesktop desktop;
    desktop.addRecorder("instagram.desktop", "Instagram", "X-Kestrova-Types=com.instagram.exclusivegram;");
    ui::Application::sharedApplication().registerURLScheme("instagram", [](const std::string&) { return true; });
    std::filesystem::remove_all(fnd::Paths::documentsDirectory());

    c = showMainScreen();
    loadPhoto(*c, 1600, 1200);
    ASSERT_TRUE(tapTitled("Share"));
    auto chooser = c->image_service_select_vc();
    ASSERT_TRUE(chooser);
    // Each destination tells how it went; the chooser stays for the next.
    auto outcome = [&](const std::string& start) {
        const bool told =
            waitFor([&] { return driver.visibleAlert() && driver.visibleAlert()->message().starts_with(start); });
        ui::AlertView::dismissAllWithoutCallbacks();
        return told;
    };
    auto decodedSize = [](const std::string& path) {
        auto decoded = gfx::decodeImageFile(path);
        return decoded ? std::make_pair(decoded->bitmap->width(), decoded->bitmap->height()) : std::make_pair(0, 0);
    };

    ASSERT_TRUE(tapTitled("Documents"));
    ASSERT_TRUE(outcome("Image saved to your documents folder"));
    std::vector<std::string> documents;
    for (const auto& entry : std::filesystem::directory_iterator(fnd::Paths::documentsDirectory()))
        documents.push_back(entry.path());
    ASSERT_EQ(documents.size(), 1u);
    EXPECT_EQ(decodedSize(documents[0]), std::make_pair(1600, 1200));

    ASSERT_TRUE(tapTitled("Photo Album"));
    ASSERT_TRUE(outcome("Image saved to your photo albums (" + fnd::Paths::abbreviatingWithTildeInPath(album) + ")"))
        << "the message names the album's folder";
    ASSERT_EQ(std::distance(std::filesystem::directory_iterator(album), {}), 1);

    ASSERT_TRUE(tapTitled("Clipboard"));
    ASSERT_TRUE(outcome("Image has been copied to clipboard."));
    ASSERT_TRUE(svc::Pasteboard::generalPasteboard()->image());
    EXPECT_EQ(svc::Pasteboard::generalPasteboard()->image()->pixelWidth(), 1600);

    ASSERT_TRUE(tapTitled("Mail"));
    auto composer = std::dynamic_pointer_cast<svc::MailComposeViewController>(chooser->presentedViewController());
    ASSERT_TRUE(composer) << "the composer comes up over the chooser";
    ASSERT_NO_FATAL_FAILURE(addressMailTo("friend@example.test"));
    ASSERT_TRUE(tapTitled("Send"));
    ASSERT_TRUE(outcome("Message sent")) << "after \"Sending...\" the message's leaving is told";
    settle();
    EXPECT_EQ(sink->messages().size(), 1u);
    EXPECT_FALSE(chooser->presentedViewController()) << "the sent mail's composer goes";

    ASSERT_TRUE(tapTitled("Print"));
    ASSERT_TRUE(waitForPrinters());
    ASSERT_TRUE(tapPanelPrint());
    ASSERT_TRUE(outcome(std::string("Sent to ") + testing_support::IPPPrinter::kName)) << "the job taken is told";
    ASSERT_TRUE(waitFor([&] { return ipp->spoolFiles().size() == 1; }));
    settle();

    ASSERT_TRUE(tapTitled("Instagram"));
    ASSERT_TRUE(driver.visibleAlert()) << "the open-in menu";
    ASSERT_TRUE(driver.pressAlertButton("Instagram"));
    ASSERT_TRUE(waitFor([&] { return std::filesystem::exists(desktop.record()); }));
    EXPECT_EQ(fnd::FileManager::readTextFile(desktop.record()).value(),
              fnd::Paths::appendingPathComponent(fnd::Paths::documentsDirectory(), "image.igo"));

    EXPECT_EQ(c->presentedViewController(), chooser);

    ASSERT_TRUE(tapTitled("Postcard"));
    settle();
    const auto& cards = PCModalManager::sharedManager()._modalViewPairs();
    ASSERT_EQ(cards.size(), 1u) << "the postcard client comes up in its card";
    auto postcard = std::dynamic_pointer_cast<PCPostcardController>(cards[0]->presentedViewController);
    ASSERT_TRUE(postcard);
    driver.advance(1);  // the card has slid in
    static_cast<ui::Button&>(*postcard->topViewController()->navigationItem().leftBarButtonItem()->customView())
        .sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    driver.advance(2);
    EXPECT_TRUE(cards.empty()) << "Cancel leads back to the chooser";
    EXPECT_EQ(c->presentedViewController(), chooser);
    ui::Application::sharedApplication().unregisterURLScheme("instagram");
    printer()->setPrintingItem({});
    testing_support::writeSettingsFile("");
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

    ASSERT_NO_FATAL_FAILURE(addressMailTo("friend@example.test"));
    ASSERT_TRUE(tapTitled("Send"));
    ASSERT_TRUE(waitFor([&] { return !composer->isSending(); }));
    settle();
    ASSERT_TRUE(driver.visibleAlert());
    EXPECT_EQ(driver.visibleAlert()->message(), "Message sent");
    EXPECT_FALSE(chooser->presentedViewController()) << "the finish dismisses the composer";
    EXPECT_EQ(c->presentedViewController(), chooser) << "the chooser stays";

    const auto messages = sink->messages();
    ASSERT_EQ(messages.size(), 1u);
    const auto& parts = messages[0].parts;
    const auto html = std::find_if(parts.begin(), parts.end(), [](const auto& p) { return p.type == "text/html"; });
    ASSERT_NE(html, parts.end());
    EXPECT_EQ(std::string(html->content.begin(), html->content.end()),
              "<body>Made with <a href=\"https://store.example.test/lumetra\">Kestrova</a></body>");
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
    auto editor = std::make_shared<ImageEditorViewController>();
    c->image_editor_view_controller_on_save(*editor, photo(40, 30), true);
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
