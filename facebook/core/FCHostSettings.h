#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Where the Facebook client finds the service, read from settings.conf on
// each call. Every host is reached over HTTPS and may carry ":port". Nothing
// names a real host: an unset host is a reserved name under ".invalid", so a
// build nobody configured fails at once with a network error and never sends
// a token to a guessed host.
class FCHostSettings {
public:
    static constexpr std::string_view kAppIDKey = "facebook_app_id";
    static constexpr std::string_view kGraphHostKey = "facebook_graph_host";
    static constexpr std::string_view kRESTHostKey = "facebook_rest_host";
    // Dialogs and the browser sign-in.
    static constexpr std::string_view kWebHostKey = "facebook_web_host";
    // The host whose cookies a sign-in deletes.
    static constexpr std::string_view kLoginHostKey = "facebook_login_host";
    // Picture addresses; the Graph host when unset.
    static constexpr std::string_view kPictureHostKey = "facebook_picture_host";
    // The content network's domain suffixes, separated by commas.
    static constexpr std::string_view kCDNSuffixesKey = "facebook_cdn_suffixes";

    static constexpr std::string_view kDefaultGraphHost = "graph.facebook.invalid";
    static constexpr std::string_view kDefaultRESTHost = "api.facebook.invalid";
    static constexpr std::string_view kDefaultWebHost = "www.facebook.invalid";
    static constexpr std::string_view kDefaultLoginHost = "login.facebook.invalid";

    // The application's identifier, 12 decimal digits; nothing when unset or
    // malformed (a malformed value is logged).
    static std::optional<std::string> appID();

    // The configured host, or its default. A value that is not a bare host
    // with an optional port (a path, user information, a bad port) is logged
    // and the default used, so that no address is spliced together from it.
    static std::string graphHost();
    static std::string restHost();
    static std::string webHost();
    static std::string loginHost();
    static std::string pictureHost();

    // The suffixes in lower case, each starting with "." so that they match
    // on a label boundary only ("cdn.test" becomes ".cdn.test"); empty
    // entries dropped. None when unset.
    static std::vector<std::string> cdnSuffixes();

    // "https://<host><pathAndQuery>"; `pathAndQuery` starts with "/".
    static std::string httpsURL(std::string_view host, std::string_view pathAndQuery);
};
