#pragma once

#include "foundation/Settings.h"

#include <optional>
#include <string>
#include <string_view>

namespace svc {

// The user's own mail server, from the settings file.
struct MailSettings {
    static constexpr std::string_view kURLKey = "mail_smtp_url";  // smtp://host:port or smtps://host:port
    static constexpr std::string_view kFromKey = "mail_from";
    static constexpr std::string_view kUserKey = "mail_user";
    static constexpr std::string_view kPasswordKey = "mail_password";
    static constexpr std::string_view kStartTLSKey = "mail_starttls";  // "required" (the default) or "off"
    static constexpr std::string_view kConnectTimeoutKey = "mail_connect_timeout";
    static constexpr std::string_view kTimeoutKey = "mail_timeout";

    std::string url;
    std::string from;
    std::string user;
    std::string password;
    // An smtp:// server must switch to TLS before anything (the password
    // above all) is sent, unless the settings turn that off for a server
    // that cannot.
    bool requireStartTLS = true;
    double connectTimeout = 15;  // seconds to connect and greet, log in included
    double timeout = 60;         // seconds for the whole transfer

    // Nothing when the settings name no server or no sender.
    static std::optional<MailSettings> read(const fnd::Settings& settings = fnd::Settings::shared());

    // The server's address without any user or password written into it,
    // for messages.
    std::string displayURL() const;
};

}  // namespace svc
