#include "services/MailComposeViewController.h"

#include "services/MailError.h"
#include "services/MailSettings.h"
#include "services/MailText.h"
#include "services/SMTPTransfer.h"

#include "uikit/ViewBuilders.h"

#include "foundation/RunLoop.h"
#include "foundation/Thread.h"
#include "foundation/UUID.h"

#include <cmath>
#include <cstdio>

namespace svc {

namespace {

const ui::Font kFieldFont = ui::Font::systemFont(17);
const ui::Font kLabelFont = ui::Font::systemFont(15);

std::string joined(const std::vector<std::string>& entries)
{
    std::string text;
    for (const std::string& entry : entries)
        text += (text.empty() ? "" : ", ") + entry;
    return text;
}

std::string sizeText(size_t bytes)
{
    char text[32];
    if (bytes < 1024)
        std::snprintf(text, sizeof text, "%zu bytes", bytes);
    else if (bytes < 1024 * 1024)
        std::snprintf(text, sizeof text, "%.0f KB", std::round(bytes / 1024.0));
    else
        std::snprintf(text, sizeof text, "%.1f MB", bytes / (1024.0 * 1024.0));
    return text;
}

std::shared_ptr<ui::TextField> makeField(ui::View& view, float y, const std::string& title, const std::string& text)
{
    view.addSubview(ui::makeLabel(ui::Rect(10, y, 75, 31), title, kLabelFont, ui::Color::gray(0.4f)));
    auto field = std::make_shared<ui::TextField>(ui::Rect(90, y, 440, 31));
    field->setFont(kFieldFont);
    field->setBorderStyle(ui::TextBorderStyle::Line);
    field->setAutocapitalizationType(ui::TextAutocapitalizationType::None);
    field->setAutocorrectionType(ui::TextAutocorrectionType::No);
    field->setText(text);
    view.addSubview(field);
    return field;
}

}  // namespace

MailComposeViewController::MailComposeViewController()
{
    setModalPresentationStyle(ui::ModalPresentationStyle::FormSheet);
}

MailComposeViewController::~MailComposeViewController()
{
    if (stopTransfer_)
        stopTransfer_->store(true);
}

bool MailComposeViewController::canSendMail() { return MailSettings::read().has_value(); }

void MailComposeViewController::setSubject(std::string subject)
{
    subject_ = std::move(subject);
    if (subjectField_)
        subjectField_->setText(subject_);
}

void MailComposeViewController::setToRecipients(std::vector<std::string> recipients)
{
    to_ = std::move(recipients);
    if (toField_)
        toField_->setText(joined(to_));
}

void MailComposeViewController::setCcRecipients(std::vector<std::string> recipients)
{
    cc_ = std::move(recipients);
    if (ccField_)
        ccField_->setText(joined(cc_));
}

void MailComposeViewController::setBccRecipients(std::vector<std::string> recipients) { bcc_ = std::move(recipients); }

void MailComposeViewController::setMessageBody(std::string body, bool isHTML)
{
    body_ = std::move(body);
    bodyIsHTML_ = isHTML;
    if (bodyView_) {
        bodyView_->setText(bodyIsHTML_ ? plainTextFromHTML(body_) : body_);
        bodyView_->setEditable(!bodyIsHTML_);
    }
}

void MailComposeViewController::addAttachmentData(fnd::Data data, std::string mimeType, std::string fileName)
{
    attachments_.push_back({std::move(data), std::move(mimeType), std::move(fileName)});
    if (attachmentsLabel_)
        attachmentsLabel_->setText(attachmentsText());
}

std::string MailComposeViewController::attachmentsText() const
{
    std::string text;
    for (const MailAttachment& attachment : attachments_)
        text += (text.empty() ? "" : "\n") + attachment.fileName + " (" + sizeText(attachment.data.size()) + ")";
    return text;
}

void MailComposeViewController::loadView()
{
    auto view = std::make_shared<ui::View>(ui::Rect(0, 0, 540, 620));
    view->setBackgroundColor(ui::Color::white());

    auto cancel = ui::makeButton(ui::Rect(10, 8, 90, 32), kCancelTitle, ui::Font::systemFont(17),
                                 ui::Color::rgba(0.0f, 0.48f, 1.0f));
    cancel->addTarget(this, &MailComposeViewController::cancelTouched, ui::ControlEventTouchUpInside);
    view->addSubview(cancel);
    view->addSubview(ui::makeLabel(ui::Rect(120, 8, 300, 32), "New Message", ui::Font::boldSystemFont(17),
                                   ui::Color::black(), ui::TextAlignment::Center));
    sendButton_ = ui::makeButton(ui::Rect(440, 8, 90, 32), kSendTitle, ui::Font::boldSystemFont(17),
                                 ui::Color::rgba(0.0f, 0.48f, 1.0f));
    sendButton_->addTarget(this, &MailComposeViewController::sendTouched, ui::ControlEventTouchUpInside);
    view->addSubview(sendButton_);

    toField_ = makeField(*view, 52, "To:", joined(to_));
    ccField_ = makeField(*view, 92, "Cc:", joined(cc_));
    subjectField_ = makeField(*view, 132, "Subject:", subject_);

    bodyView_ = std::make_shared<ui::TextView>(ui::Rect(10, 176, 520, 330));
    bodyView_->setFont(kFieldFont);
    view->addSubview(bodyView_);
    attachmentsLabel_ = ui::makeLabel(ui::Rect(10, 512, 520, 64), attachmentsText(), kLabelFont, ui::Color::gray(0.3f));
    attachmentsLabel_->setNumberOfLines(3);
    view->addSubview(attachmentsLabel_);
    statusLabel_ =
        ui::makeLabel(ui::Rect(10, 580, 520, 30), "", kLabelFont, ui::Color::gray(0.3f), ui::TextAlignment::Center);
    view->addSubview(statusLabel_);
    setView(view);
    setMessageBody(body_, bodyIsHTML_);
}

fnd::Result<OutgoingMail> MailComposeViewController::composedMail() const
{
    const auto settings = MailSettings::read();
    if (!settings)
        return fnd::Error::make(std::string(kMailErrorDomain), MailErrorNotConfigured,
                                "Mail account is not configured.");
    OutgoingMail mail;
    mail.from = FND_TRY(parseMailAddress(settings->from, "From"));
    mail.to = FND_TRY(parseMailAddressList(toField_->text(), "To"));
    mail.cc = FND_TRY(parseMailAddressList(ccField_->text(), "Cc"));
    for (const std::string& entry : bcc_)
        mail.bcc.push_back(FND_TRY(parseMailAddress(entry, "Bcc")));
    if (mail.to.empty() && mail.cc.empty() && mail.bcc.empty())
        return fnd::Error::make(std::string(kMailErrorDomain), MailErrorBadAddress,
                                "The To field is empty: add someone to send the message to.");
    mail.subject = foldToOneLine(subjectField_->text());
    mail.body = bodyIsHTML_ ? body_ : bodyView_->text();
    mail.bodyIsHTML = bodyIsHTML_;
    mail.attachments = attachments_;
    mail.date = fnd::Date::now();
    mail.messageID = fnd::newUUIDString() + "@" + mail.from.address.substr(mail.from.address.rfind('@') + 1);
    return mail;
}

void MailComposeViewController::sendTouched()
{
    if (sending_ || finished_)
        return;
    auto mail = composedMail();
    if (!mail) {
        showAlert("Cannot Send Mail", mail.error().localizedDescription());
        return;
    }
    sending_ = true;
    sendButton_->setEnabled(false);
    statusLabel_->setText("Sending...");
    stopTransfer_ = std::make_shared<std::atomic<bool>>(false);
    auto weak = weakSelf<MailComposeViewController>();
    fnd::Thread::detach(
        [mail = std::move(mail).value(), settings = *MailSettings::read(), stop = stopTransfer_, weak] {
            auto result = sendMail(mail, settings, [&stop] { return stop->load(); });
            fnd::RunLoop::main().post([weak, result] {
                if (auto self = weak.lock())
                    self->transferEnded(result);
            });
        },
        "mail-send");
}

void MailComposeViewController::transferEnded(const fnd::Result<void>& result)
{
    sending_ = false;
    stopTransfer_.reset();
    if (finished_)
        return;
    statusLabel_->setText("");
    sendButton_->setEnabled(true);
    if (result) {
        lastError_.reset();
        // The server took the message: said once, as a failure is said.
        showAlert("", kSentMessage);
        finish(MailComposeResult::Sent);
        return;
    }
    lastError_ = result.error();
    showAlert("Cannot Send Mail", result.error().localizedDescription());
}

void MailComposeViewController::cancelTouched()
{
    if (stopTransfer_)
        stopTransfer_->store(true);
    finish(lastError_ ? MailComposeResult::Failed : MailComposeResult::Cancelled);
}

void MailComposeViewController::finish(MailComposeResult result)
{
    if (finished_)
        return;
    finished_ = true;
    if (auto delegate = mailComposeDelegate())
        delegate->mailComposeController(*this, result, result == MailComposeResult::Failed ? lastError_ : std::nullopt);
}

void MailComposeViewController::showAlert(const std::string& title, const std::string& message)
{
    ui::AlertView::create(title, message, {}, "OK")->show();
}

}  // namespace svc
