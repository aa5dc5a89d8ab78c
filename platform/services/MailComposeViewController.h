#pragma once

#include "services/MailAddress.h"
#include "services/OutgoingMail.h"

#include "uikit/AlertView.h"
#include "uikit/Button.h"
#include "uikit/Label.h"
#include "uikit/TextField.h"
#include "uikit/TextView.h"
#include "uikit/ViewController.h"

#include "foundation/Error.h"

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace svc {

class MailComposeViewController;

enum class MailComposeResult { Cancelled = 0, Saved = 1, Sent = 2, Failed = 3 };

class MailComposeViewControllerDelegate {
public:
    virtual ~MailComposeViewControllerDelegate() = default;
    // The user is done: sent, or cancelled (Failed when the last send had
    // failed, with that error). Saved never comes: nothing unsent is kept.
    // The delegate dismisses the composer.
    virtual void mailComposeController(MailComposeViewController& controller, MailComposeResult result,
                                       const std::optional<fnd::Error>& error) = 0;
};

// The mail composer: a form sheet with To, Cc and Subject fields, the body
// (plain text editable; an HTML body shown as its text with its links), the
// attachments' names and sizes, Send and Cancel. It sends through the
// user's own SMTP server (MailSettings) on a worker thread. A sent message is
// told ("Message sent") as the composer goes; a failed send leaves the
// composer open with an alert giving the reason, so nothing typed is lost.
class MailComposeViewController : public ui::ViewController {
public:
    MailComposeViewController();
    ~MailComposeViewController() override;

    // Whether the settings name a mail server and a sender.
    static bool canSendMail();

    void setSubject(std::string subject);
    void setToRecipients(std::vector<std::string> recipients);
    void setCcRecipients(std::vector<std::string> recipients);
    void setBccRecipients(std::vector<std::string> recipients);
    void setMessageBody(std::string body, bool isHTML);
    void addAttachmentData(fnd::Data data, std::string mimeType, std::string fileName);

    std::shared_ptr<MailComposeViewControllerDelegate> mailComposeDelegate() const { return delegate_.lock(); }
    void setMailComposeDelegate(std::weak_ptr<MailComposeViewControllerDelegate> delegate)
    {
        delegate_ = std::move(delegate);
    }

    bool isSending() const { return sending_; }

    void loadView() override;

    static constexpr const char* kSendTitle = "Send";
    static constexpr const char* kCancelTitle = "Cancel";
    // What the composer says once the server has taken the message.
    static constexpr const char* kSentMessage = "Message sent";

private:
    void sendTouched();
    void cancelTouched();
    // The message from the form, or the error (a field named) that stops it.
    fnd::Result<OutgoingMail> composedMail() const;
    void transferEnded(const fnd::Result<void>& result);
    void finish(MailComposeResult result);
    void showAlert(const std::string& title, const std::string& message);
    std::string attachmentsText() const;

    std::string subject_;
    std::vector<std::string> to_, cc_, bcc_;
    std::string body_;
    bool bodyIsHTML_ = false;
    std::vector<MailAttachment> attachments_;
    std::weak_ptr<MailComposeViewControllerDelegate> delegate_;

    std::shared_ptr<ui::TextField> toField_, ccField_, subjectField_;
    std::shared_ptr<ui::TextView> bodyView_;
    std::shared_ptr<ui::Label> attachmentsLabel_, statusLabel_;
    std::shared_ptr<ui::Button> sendButton_;

    bool sending_ = false;
    bool finished_ = false;
    std::optional<fnd::Error> lastError_;
    // Set by Cancel: a running transfer gives up at its next check.
    std::shared_ptr<std::atomic<bool>> stopTransfer_;
};

}  // namespace svc
