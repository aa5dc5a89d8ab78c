#include "services/MailSettings.h"

namespace svc {

std::optional<MailSettings> MailSettings::read(const fnd::Settings& settings)
{
    MailSettings mail;
    mail.url = settings.string(kURLKey);
    mail.from = settings.string(kFromKey);
    if (mail.url.empty() || mail.from.empty())
        return std::nullopt;
    mail.user = settings.string(kUserKey);
    mail.password = settings.string(kPasswordKey);
    mail.requireStartTLS = settings.string(kStartTLSKey, "required") != "off";
    mail.connectTimeout = settings.real(kConnectTimeoutKey, mail.connectTimeout);
    mail.timeout = settings.real(kTimeoutKey, mail.timeout);
    return mail;
}

std::string MailSettings::displayURL() const
{
    const size_t scheme = url.find("://");
    const size_t authority = scheme == std::string::npos ? 0 : scheme + 3;
    const size_t at = url.find('@', authority);
    const size_t path = url.find('/', authority);
    if (at == std::string::npos || (path != std::string::npos && at > path))
        return url;
    return url.substr(0, authority) + url.substr(at + 1);
}

}  // namespace svc
