#pragma once

// Settings that take every outside service's controls past their check for
// missing settings while no service is behind any of them (reserved
// ".invalid" names, a closed loopback port): for the tests of what the
// controls do next, over scripted clients or offline.

#include <string>

namespace share_test {

inline constexpr const char* kFacebookSetUpWithoutService = "facebook_app_id = 350685531728\n"
                                                            "facebook_graph_host = graph.facebook.invalid\n"
                                                            "facebook_web_host = www.facebook.invalid\n";

inline constexpr const char* kOtherServicesSetUpWithoutService = "twitter_consumer_key = twitter-key\n"
                                                                 "twitter_consumer_secret = twitter-secret\n"
                                                                 "twitter_image_host = 127.0.0.1:9\n"
                                                                 "twitter_image_host_key = image-host-key\n"
                                                                 "flickr_api_key = 0123456789abcdef0123456789abcdef\n"
                                                                 "flickr_shared_secret = 0123456789abcdef\n"
                                                                 "tumblr_consumer_key = tumblr-key\n"
                                                                 "tumblr_consumer_secret = tumblr-secret\n"
                                                                 "tumblr_web_host = 127.0.0.1:9\n"
                                                                 "tumblr_api_host = 127.0.0.1:9\n"
                                                                 "mail_smtp_url = smtp://127.0.0.1:9\n"
                                                                 "mail_from = editor@example.test\n";

// Both of the above.
inline std::string everyServiceSetUpWithoutService()
{
    std::string text = kFacebookSetUpWithoutService;
    text += kOtherServicesSetUpWithoutService;
    return text;
}

}  // namespace share_test
