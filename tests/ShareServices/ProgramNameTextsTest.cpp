// Every text the user reads or sends that names a program names this one (the
// name its window shows), names no other, and claims no device: each row
// takes its text from where the user meets it, through the real path, against
// the loopback services that record what they received.

#include "ServiceTestSupport.h"

#include "LikeViewController/LikeViewController.h"
#include "ShareManager/UI/ImageServicePreUploadingViewController.h"
#include "ShareManager/flickr/VTFlickrShareManager.h"

#include "services/MailComposeViewController.h"
#include "services/PrintInteractionController.h"
#include "services/PrintPanelViewController.h"

#include "support/SettingsFile.h"
#include "support/loopback/FlickrFakeService.h"
#include "support/loopback/MailAndPrintServers.h"

#include "uikit/Label.h"
#include "uikit/TextField.h"

#include "foundation/ApplicationName.h"
#include "foundation/UserDefaults.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>

namespace {

using share_services_test::CompletionRecord;
using testing_support::FlickrFakeService;
using testing_support::IPPPrinter;
using testing_support::SMTPSink;

class ProgramNameTextsTest : public share_services_test::ServiceScreenTest {
protected:
    void TearDown() override
    {
        if (auto printer = svc::PrintInteractionController::sharedPrintController()) {
            printer->dismissAnimated(false);
            printer->setPrintingItem({});
        }
        testing_support::writeSettingsFile("");
        ServiceScreenTest::TearDown();
    }

    // The alert on top, dismissed: its message.
    static std::string takeAlertMessage()
    {
        const std::string message = alertMessage();
        ui::AlertView::dismissAllWithoutCallbacks();
        return message;
    }

    // The like panel's question, as it comes over the screen.
    std::string likePanelQuestion()
    {
        auto panel = std::make_shared<LikeViewController>();
        root->view()->addSubview(panel->view());
        const ui::View* question = driver.find([](const ui::View& v) {
            auto* label = dynamic_cast<const ui::Label*>(&v);
            return label && label->text().starts_with("Do you like");
        });
        const std::string text = question ? static_cast<const ui::Label*>(question)->text() : "";
        panel->view()->removeFromSuperview();
        return text;
    }

    // The caption form's default caption for a service.
    std::string defaultCaption(ImageServiceType type)
    {
        auto form = ImageServicePreUploadingViewController::initWithDelegate(manager, type, picture(30, 20), {});
        root->view()->addSubview(form->view());
        const std::string caption = form->descriptionTextField()->text();
        form->view()->removeFromSuperview();
        return caption;
    }

    // The photo mailed through the composer to the loopback sink, with no
    // store page set: the message the sink received.
    const SMTPSink::Message* mailedPhoto()
    {
        if (mailed_)
            return &*mailed_;
        sink_ = SMTPSink::start();
        if (!sink_)
            return nullptr;
        testing_support::writeSettingsFile("mail_smtp_url = smtp://127.0.0.1:" + std::to_string(sink_->port) +
                                           "\nmail_from = editor@example.test\nmail_starttls = off\n");
        manager->uploadImageToMail(picture(64, 48), mailRecord_.block());
        settle();
        if (!sendMailTo("friend@example.test") ||
            !waitFor([&] { return mailRecord_.count() == 1 && !sink_->messages().empty(); }))
            return nullptr;
        mailed_ = sink_->messages().front();
        return &*mailed_;
    }
    std::string mailedHTML()
    {
        const SMTPSink::Message* message = mailedPhoto();
        if (!message)
            return "(no mail)";
        for (const auto& part : message->parts)
            if (part.type == "text/html")
                return std::string(part.content.begin(), part.content.end());
        return "(no HTML part)";
    }
    std::string mailedAttachmentName()
    {
        const SMTPSink::Message* message = mailedPhoto();
        if (!message)
            return "(no mail)";
        for (const auto& part : message->parts)
            if (part.type == "image/jpeg")
                return part.fileName;
        return "(no attachment)";
    }

    // The job name the loopback IPP printer received for a print from the panel.
    std::string printJobName()
    {
        // The test main leaves no scheduler: the printer of the settings alone.
        // (Appended step by step: GCC 12 sees a false out-of-bounds copy in a
        // chained concatenation.)
        auto ipp = IPPPrinter::start();
        std::string settings(svc::PrintDestination::kExtraPrintersKey);
        settings.append(" = ").append(ipp->uri).append("\n");
        testing_support::writeSettingsFile(settings);
        auto printer = svc::PrintInteractionController::sharedPrintController();
        manager->printImage(picture(60, 40), printRecord_.block());
        settle();
        if (!waitFor([&] { return printer->printPanel() && printer->printPanel()->printersKnown(); }) ||
            !tapTitled(svc::PrintPanelViewController::kPrintTitle) ||
            !waitFor([&] { return printRecord_.count() == 1 && !ipp->spoolFiles().empty(); }))
            return "(nothing printed)";
        const std::string attributes = ipp->jobAttributes(1);
        const std::string key = "job-name (nameWithoutLanguage) = ";
        const size_t at = attributes.find(key);
        if (at == std::string::npos)
            return "(no job name in " + attributes + ")";
        const size_t start = at + key.size();
        return attributes.substr(start, attributes.find('\n', start) - start);
    }

    // The description the Flickr fake received with an upload.
    std::string flickrDescription()
    {
        auto service = FlickrFakeService::start();
        fnd::UserDefaults::standard().setObject(fnd::Value(FlickrFakeService::kToken), kFlickrAuthTokenKey);
        auto flickr = VTFlickrShareManager::create();
        CompletionRecord record;
        flickr->setCompletionBlock(record.block());
        flickr->uploadImage(picture(40, 30), "Tea & cake");
        if (!waitFor([&] { return record.count() == 1; }))
            return "(no upload)";
        ui::AlertView::dismissAllWithoutCallbacks();
        const std::string body = service->uploadBody();
        const std::string key = "name=\"description\"\r\n\r\n";
        const size_t at = body.find(key);
        if (at == std::string::npos)
            return "(no description)";
        const size_t start = at + key.size();
        return body.substr(start, body.find("\r\n", start) - start);
    }

    std::unique_ptr<SMTPSink> sink_;
    std::optional<SMTPSink::Message> mailed_;
    // What the mail's and the print's blocks heard (they answer on later turns).
    CompletionRecord mailRecord_, printRecord_;
};

TEST_F(ProgramNameTextsTest, EveryTextThatNamesAProgramNamesThisOneAndClaimsNoDevice)
{
    const std::string name(fnd::kApplicationName);
    ASSERT_EQ(name, "Kestrova") << "the name the window shows";
    struct Row {
        const char* where;
        std::function<std::string()> text;
        std::string expected;  // the whole text, where it is fixed
    };
    const Row rows[] = {
        {"the Facebook consent alert",
         [&] {
             manager->showVorteskaFacebookAlertWithCompletionBlock(nullptr);
             return takeAlertMessage();
         },
         name +
             " requires connection to your Facebook account to conduct this operation. The app won't have access "
             "to your personal information and will not be able to access your account by itself."},
        {"the like panel", [&] { return likePanelQuestion(); }, "Do you like " + name + "?"},
        {"the mail body (no store page set: no link)", [&] { return mailedHTML(); },
         "<html><head></head><body style=\"word-wrap: break-word; -webkit-nbsp-mode: space; -webkit-line-break: "
         "after-white-space; \"><div><div>Picture edited with " +
             name + "</div></div></body></html>"},
        {"the mail attachment", [&] { return mailedAttachmentName(); }, name + "_image.jpg"},
        {"the Facebook caption", [&] { return defaultCaption(ImageServiceType::Facebook); },
         "Photo processed with " + name + " App"},
        {"the Twitter caption", [&] { return defaultCaption(ImageServiceType::Twitter); },
         "(taken with #" + name + ")"},
        {"the Flickr caption", [&] { return defaultCaption(ImageServiceType::Flickr); },
         "Photo processed with " + name + " App"},
        {"the Tumblr caption", [&] { return defaultCaption(ImageServiceType::Tumblr); },
         "Photo processed with " + name + " App"},
        {"the print job", [&] { return printJobName(); }, name + " printing"},
        {"the Flickr description", [&] { return flickrDescription(); }, "Sent from " + name},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.where);
        const std::string text = row.text();
        EXPECT_EQ(text, row.expected);
        EXPECT_NE(text.find(name), std::string::npos) << text;
        for (const char* other : {"Lumetra", "Tintaro", "iPad", "iPhone", "iDevice", "href=\"\""})
            EXPECT_EQ(text.find(other), std::string::npos) << other << " in: " << text;
    }
}

}  // namespace
