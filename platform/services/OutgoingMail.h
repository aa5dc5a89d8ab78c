#pragma once

#include "services/MailAddress.h"

#include "foundation/Date.h"
#include "foundation/Value.h"

#include <string>
#include <vector>

namespace svc {

struct MailAttachment {
    fnd::Data data;
    std::string mimeType;
    std::string fileName;
};

// A message ready for the server: addresses checked, nothing left to ask.
struct OutgoingMail {
    MailAddress from;
    std::vector<MailAddress> to, cc, bcc;  // bcc goes into the envelope only
    std::string subject;
    std::string body;
    bool bodyIsHTML = false;
    std::vector<MailAttachment> attachments;
    fnd::Date date;
    std::string messageID;  // without the angle brackets
};

}  // namespace svc
