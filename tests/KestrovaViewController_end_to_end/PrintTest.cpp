// The main screen's print button: the print panel over the working image,
// the job on the loopback IPP printer, a failed job told to the user, and
// print or share while a preview is open applying that preview first.

#include "HandOffScreenTest.h"

#include "services/PrintInteractionController.h"
#include "services/PrintPanelViewController.h"

#include "support/LogCapture.h"
#include "support/loopback/MailAndPrintServers.h"

#include "uikit/PopoverController.h"

#include <cstdlib>

namespace {

using kestrova_test::HandOffScreenTest;
using testing_support::IPPPrinter;

class PrintTest : public HandOffScreenTest {
protected:
    void TearDown() override
    {
        printer()->dismissAnimated(false);
        printer()->setPrintingItem({});
        HandOffScreenTest::TearDown();
    }

    // The loopback printer as the one printer, and the main screen with a photo.
    std::shared_ptr<KestrovaViewController> screenWithPrinter(int width, int height)
    {
        ipp = IPPPrinter::start();
        EXPECT_TRUE(ipp);
        if (ipp)
            testing_support::writeSettingsFile("print_extra_printers = " + ipp->uri + "\n");
        auto c = showMainScreen();
        loadPhoto(*c, width, height);
        return c;
    }

    std::unique_ptr<IPPPrinter> ipp;
};

TEST_F(PrintTest, PrintingFromTheToolbarSendsTheWorkingImageAsTheProgramsJob)
{
    auto c = screenWithPrinter(300, 200);
    ASSERT_TRUE(ipp);

    ASSERT_TRUE(tapTitled("Print"));
    auto popovers = ui::PopoverController::visiblePopovers();
    ASSERT_EQ(popovers.size(), 1u);
    EXPECT_EQ(popovers[0]->anchorRect(), ui::Rect(692, 54, 0, 0));
    ASSERT_TRUE(printer()->printPanel());
    EXPECT_EQ(popovers[0]->contentViewController().get(), printer()->printPanel());
    const auto& info = printer()->printInfo();
    ASSERT_TRUE(info);
    EXPECT_EQ(info->jobName(), "Kestrova printing");
    EXPECT_EQ(info->outputType(), svc::PrintInfoOutputType::General);
    EXPECT_EQ(info->duplex(), svc::PrintInfoDuplex::None);
    EXPECT_TRUE(printer()->showsPageRange());
    const auto* item = std::get_if<gfx::ImageRef>(&printer()->printingItem());
    ASSERT_TRUE(item);
    EXPECT_EQ(*item, c->selected_image());

    ASSERT_TRUE(waitForPrinters());
    EXPECT_TRUE(viewTitled("Pages: 1 of 1"));
    ASSERT_TRUE(tapPanelPrint());
    ASSERT_TRUE(waitFor([&] { return !ipp->spoolFiles().empty(); }));
    EXPECT_EQ(ipp->spoolFiles(), std::vector<std::string>{"1-kestrova_printing.pdf"});
    const std::string attributes = ipp->jobAttributes(1);
    EXPECT_NE(attributes.find("job-name (nameWithoutLanguage) = Kestrova printing"), std::string::npos) << attributes;
    EXPECT_NE(attributes.find("sides (keyword) = one-sided"), std::string::npos) << attributes;
    ASSERT_TRUE(waitFor([&] { return driver.visibleAlert() != nullptr; })) << "the job the printer took is told";
    EXPECT_EQ(driver.visibleAlert()->title(), "");
    EXPECT_EQ(driver.visibleAlert()->message(), std::string("Sent to ") + IPPPrinter::kName);
}

TEST_F(PrintTest, AJobThatFailsIsLoggedAndShownAsAFailure)
{
    auto c = screenWithPrinter(40, 30);
    ASSERT_TRUE(ipp);
    testing_support::LogCapture log;

    c->btnPrintTouch();
    settle();
    ASSERT_TRUE(waitForPrinters());
    ASSERT_TRUE(driver.findByTitle(testing_support::IPPPrinter::kName));
    // The printer goes after it was chosen, by its process id.
    ipp->process->kill();
    ASSERT_TRUE(tapPanelPrint());
    ASSERT_TRUE(waitFor([&] { return driver.visibleAlert() != nullptr; }));
    EXPECT_EQ(driver.visibleAlert()->title(), "Printing failed.");
    EXPECT_FALSE(driver.visibleAlert()->message().empty());
    EXPECT_TRUE(log.contains("FAILED! due to error in domain UIPrintErrorDomain with error code 4")) << log.text();
}

// Print and Share with a preview open press the toolbar's Apply; the panel
// or the chooser comes only once that apply has ended, and not at all when
// it was cancelled. The chooser's Cancel leaves the effect applied.
TEST_F(PrintTest, WithAPreviewOpenTheEffectIsAppliedFirst)
{
    struct Case {
        const char* name;
        void (KestrovaViewController::*press)();
        bool cancelApply;
    } cases[] = {
        {"print", &KestrovaViewController::btnPrintTouch, false},
        {"print, apply cancelled", &KestrovaViewController::btnPrintTouch, true},
        {"share", &KestrovaViewController::on_btn_save_result, false},
        {"share, apply cancelled", &KestrovaViewController::on_btn_save_result, true},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.name);
        // A fresh installation: the step an earlier case applied would be
        // restored, and the photo loaded over it would ask first.
        SetUp();
        auto c = screenPreviewing("Invert Image", 120, 80);
        const gfx::ImageRef before = c->selected_image();
        const auto opened = [&] { return printer()->printPanel() || c->image_service_select_vc(); };

        ((*c).*tc.press)();
        ASSERT_TRUE(c->progress_alert()) << "the apply runs behind the progress overlay";
        EXPECT_FALSE(opened()) << "nothing opens before the apply has ended";
        if (tc.cancelApply) {
            c->cancelProgressButtonEvent(nullptr);
            ASSERT_TRUE(waitForPreview(*c));
            driver.advance(1);
            EXPECT_FALSE(opened());
            EXPECT_EQ(c->selected_image(), before);
            EXPECT_EQ(c->tool(), KestrovaViewController::kToolPreview);
            continue;
        }
        ASSERT_TRUE(waitFor([&] { return c->selected_image() != before; }));
        settle();
        EXPECT_EQ(c->tool(), KestrovaViewController::kToolNone);
        EXPECT_EQ(c->cur_undo_img(), 1);
        ASSERT_TRUE(opened());
        if (tc.press == &KestrovaViewController::btnPrintTouch) {
            EXPECT_EQ(*std::get_if<gfx::ImageRef>(&printer()->printingItem()), c->selected_image());
            printer()->dismissAnimated(false);
        } else {
            EXPECT_EQ(c->image_service_select_vc()->image(), c->selected_image());
            EXPECT_EQ(c->presentedViewController(), c->image_service_select_vc());
            // The chooser's Cancel shares nothing and takes nothing back.
            const gfx::ImageRef applied = c->selected_image();
            ASSERT_TRUE(driver.tap(buttonIn(*c->image_service_select_vc()->view(), "Cancel")));
            settle();
            EXPECT_FALSE(c->presentedViewController());
            EXPECT_EQ(c->selected_image(), applied);
            EXPECT_EQ(c->cur_undo_img(), 1);
        }
    }
}

}  // namespace
