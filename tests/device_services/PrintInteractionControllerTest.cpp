#include "services/PrintInteractionController.h"

#include "services/ClassLookup.h"
#include "services/PrintError.h"
#include "services/PrintPanelViewController.h"

#include "support/LogCapture.h"
#include "support/PDFFacts.h"
#include "support/ScreenTest.h"
#include "support/SettingsFile.h"
#include "support/loopback/LoopbackServer.h"
#include "support/loopback/MailAndPrintServers.h"

#include "graphics/ImageCodec.h"

#include "foundation/FileManager.h"
#include "foundation/RunLoop.h"
#include "foundation/Thread.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using testing_support::IPPPrinter;

struct Completion {
    bool completed;
    std::optional<fnd::Error> error;
    bool onMainThread;
};

gfx::ImageRef photo(int width, int height)
{
    std::vector<uint8_t> pixels(size_t(width) * height * 4);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = i % 4 == 0 ? 255 : uint8_t(i * 13);
    return gfx::Image::make(gfx::Bitmap::create(width, height, gfx::AlphaInfo::NoneSkipFirst, pixels).value());
}

class PrintInteractionControllerTest : public testing_support::ScreenTest {
protected:
    void SetUp() override
    {
        // No scheduler: a port nothing listens on, so only the test printers show.
        setenv("CUPS_SERVER", ("127.0.0.1:" + std::to_string(testing_support::freeLoopbackPort())).c_str(), 1);
        root = show(std::make_shared<ui::ViewController>());
        controller = svc::PrintInteractionController::sharedPrintController();
        auto info = svc::PrintInfo::printInfo();
        info->setOutputType(svc::PrintInfoOutputType::General);
        info->setJobName("Lumetra printing");
        info->setDuplex(svc::PrintInfoDuplex::None);
        controller->setPrintInfo(info);
        controller->setShowsPageRange(true);
        controller->setPrintingItem(photo(300, 200));
    }

    void TearDown() override
    {
        controller->dismissAnimated(false);
        controller->setPrintingItem({});
    }

    void usePrinters(const std::string& uris)
    {
        testing_support::writeSettingsFile("print_extra_printers = " + uris + "\n");
    }

    bool present()
    {
        const bool shown = controller->presentFromRect(
            ui::Rect(692, 54, 0, 0), root->view().get(), true,
            [this](svc::PrintInteractionController&, bool completed, const std::optional<fnd::Error>& error) {
                completions.push_back({completed, error, fnd::Thread::isMainThread()});
            });
        settle();
        return shown;
    }

    // Real time: the printer is a real server.
    bool waitFor(const std::function<bool()>& condition, double seconds = 30)
    {
        const bool met = fnd::RunLoop::main().runUntil(condition, seconds);
        settle();
        return met;
    }

    bool waitForPrinters()
    {
        return waitFor([this] { return controller->printPanel() && controller->printPanel()->printersKnown(); });
    }

    std::shared_ptr<ui::ViewController> root;
    std::shared_ptr<svc::PrintInteractionController> controller;
    std::vector<Completion> completions;
};

TEST_F(PrintInteractionControllerTest, ThePrintClassesExistByName)
{
    EXPECT_TRUE(svc::classExists("UIPrintInteractionController"));
    EXPECT_TRUE(svc::classExists("UIPrintInfo"));
    EXPECT_FALSE(svc::classExists("UIPrintFormatter"));
    EXPECT_EQ(controller, svc::PrintInteractionController::sharedPrintController());
}

TEST_F(PrintInteractionControllerTest, PrintingTwoCopiesSendsOnePagePDFWithTheJobsAttributes)
{
    auto printer = IPPPrinter::start();
    usePrinters(printer->uri);
    ASSERT_TRUE(present());
    ASSERT_TRUE(waitForPrinters());
    ASSERT_TRUE(driver.findByTitle(IPPPrinter::kName)) << "the printer is listed by the name it gives itself";
    EXPECT_FALSE(driver.findByTitle(printer->uri)) << "not by its address";
    ASSERT_TRUE(viewTitled("Pages: 1 of 1"));
    ASSERT_TRUE(tapTitled("+"));
    ASSERT_TRUE(viewTitled("2 Copies"));
    ASSERT_TRUE(tapTitled("Print"));
    EXPECT_FALSE(controller->printPanel());
    ASSERT_TRUE(waitFor([&] { return !completions.empty(); }));

    ASSERT_EQ(completions.size(), 1u);
    EXPECT_TRUE(completions[0].completed);
    EXPECT_FALSE(completions[0].error) << completions[0].error->localizedDescription();
    EXPECT_TRUE(completions[0].onMainThread);
    ASSERT_EQ(printer->spoolFiles(), std::vector<std::string>{"1-lumetra_printing.pdf"});
    auto pdf = fnd::FileManager::readFile(printer->spool + "/1-lumetra_printing.pdf");
    ASSERT_TRUE(pdf.ok());
    auto facts = testing_support::PDFFacts::read(*pdf);
    EXPECT_EQ(facts.pageCount, 1);
    ASSERT_EQ(facts.images.size(), 1u);
    EXPECT_EQ(facts.images[0].width, 300);
    EXPECT_EQ(facts.images[0].height, 200);
    const std::string attributes = printer->jobAttributes(1);
    EXPECT_NE(attributes.find("job-name (nameWithoutLanguage) = Lumetra printing"), std::string::npos) << attributes;
    EXPECT_NE(attributes.find("sides (keyword) = one-sided"), std::string::npos) << attributes;
    EXPECT_NE(attributes.find("copies (integer) = 2"), std::string::npos) << attributes;
}

TEST_F(PrintInteractionControllerTest, APrinterThatTakesOnlyJPEGGetsTheImageAsJPEG)
{
    auto printer = IPPPrinter::start("image/jpeg");
    usePrinters(printer->uri);
    ASSERT_TRUE(controller->presentAnimated(false, [this](auto&, bool completed, const auto& error) {
        completions.push_back({completed, error, fnd::Thread::isMainThread()});
    }));
    ASSERT_TRUE(waitForPrinters());
    EXPECT_EQ(root->presentedViewController().get(), controller->printPanel());
    ASSERT_TRUE(tapTitled("Print"));
    ASSERT_TRUE(waitFor([&] { return !completions.empty(); }));
    ASSERT_TRUE(completions[0].completed);
    const auto files = printer->spoolFiles();
    ASSERT_EQ(files.size(), 1u);
    auto jpeg = fnd::FileManager::readFile(printer->spool + "/" + files[0]);
    ASSERT_TRUE(jpeg.ok());
    auto info = gfx::readImageInfo(*jpeg);
    ASSERT_TRUE(info.ok());
    EXPECT_EQ(info->type, gfx::ImageType::JPEG);
    EXPECT_EQ(info->width, 300);
    EXPECT_EQ(info->height, 200);
}

TEST_F(PrintInteractionControllerTest, CancelOrATouchOutsideSubmitsNothing)
{
    auto printer = IPPPrinter::start();
    usePrinters(printer->uri);
    struct Case {
        const char* name;
        std::function<void()> close;
    } cases[] = {
        {"Cancel", [&] { ASSERT_TRUE(tapTitled("Cancel")); }},
        {"touch outside",
         [&] {
             driver.tap(ui::Point{20, 700});
             settle();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        completions.clear();
        ASSERT_TRUE(present());
        ASSERT_TRUE(waitForPrinters());
        c.close();
        ASSERT_EQ(completions.size(), 1u);
        EXPECT_FALSE(completions[0].completed);
        EXPECT_FALSE(completions[0].error);
        EXPECT_FALSE(controller->printPanel());
    }
    EXPECT_TRUE(printer->spoolFiles().empty());
}

TEST_F(PrintInteractionControllerTest, APrinterThatDoesNotTellItsNameIsListedByItsAddress)
{
    testing_support::LogCapture log;
    const std::string silent = "ipp://127.0.0.1:" + std::to_string(testing_support::freeLoopbackPort()) + "/ipp/print";
    usePrinters(silent);
    ASSERT_TRUE(present());
    ASSERT_TRUE(waitForPrinters());
    EXPECT_TRUE(driver.findByTitle(silent));
    EXPECT_TRUE(log.contains("the printer " + silent + " did not tell its name")) << log.text();
    ASSERT_TRUE(tapTitled("Cancel"));
}

TEST_F(PrintInteractionControllerTest, Failures)
{
    auto printer = IPPPrinter::start();
    struct Case {
        const char* name;
        std::function<void()> arrange;
        bool panelShows;
        int code;  // 0: cancelled without error
    } cases[] = {
        {"no printer", [&] { usePrinters(""); }, true, 0},
        {"printer gone", [&] { usePrinters(printer->uri); }, true, svc::PrintErrorJobFailed},
        {"no item", [&] { controller->setPrintingItem({}); }, false, svc::PrintErrorNoContent},
        {"undecodable data",
         [&] {
             controller->setPrintingItem(fnd::Data{'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'});
         },
         false, svc::PrintErrorUnknownImageFormat},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        completions.clear();
        usePrinters(printer->uri);
        controller->setPrintingItem(photo(40, 30));
        c.arrange();
        ASSERT_EQ(present(), c.panelShows);
        if (c.panelShows) {
            ASSERT_TRUE(waitForPrinters());
            if (c.code == 0) {
                EXPECT_TRUE(viewTitled(svc::PrintPanelViewController::kNoPrintersText));
                EXPECT_FALSE(driver.findByTitle("Print"));
                ASSERT_TRUE(tapTitled("Cancel"));
            } else {
                printer->process->kill();
                ASSERT_TRUE(tapTitled("Print"));
            }
        }
        ASSERT_TRUE(waitFor([&] { return !completions.empty(); }));
        ASSERT_EQ(completions.size(), 1u);
        EXPECT_FALSE(completions[0].completed);
        EXPECT_TRUE(completions[0].onMainThread);
        if (c.code == 0) {
            EXPECT_FALSE(completions[0].error);
            continue;
        }
        ASSERT_TRUE(completions[0].error);
        EXPECT_EQ(completions[0].error->domain, svc::kPrintErrorDomain);
        EXPECT_EQ(completions[0].error->code, c.code) << completions[0].error->localizedDescription();
    }
}

}  // namespace
