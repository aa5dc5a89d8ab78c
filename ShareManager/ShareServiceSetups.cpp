#include "ShareManager/ShareServiceSetups.h"

#include "ShareManager/VTShareManager.h"
#include "ShareManager/flickr/VTFlickrShareManager.h"
#include "ShareManager/tumblr/VTTumblrShareManager.h"
#include "ShareManager/twitter/VTTwitterShareManager.h"

#include "webclient/FRFlickrAPIContext.h"
#include "webclient/OAuth.h"

#include "facebook/core/FCHostSettings.h"
#include "postcard/service/PCServiceSettings.h"

#include "services/MailSettings.h"

namespace service_setups {

namespace {

using AddressKey = ServiceAddressKey;

const std::vector<std::string_view> kWebSchemes{"http", "https"};

}  // namespace

const ServiceSetup& flickr()
{
    static const ServiceSetup setup{
        .service = "Flickr",
        .requiredKeys = {kFlickrAPIKeySetting, kFlickrSharedSecretSetting},
        .addressKeys = {AddressKey{FRRESTEndpointSetting, kWebSchemes}, AddressKey{FRAuthEndpointSetting, kWebSchemes},
                        AddressKey{FRUploadEndpointSetting, kWebSchemes}, AddressKey{FRWebRootSetting, kWebSchemes}}};
    return setup;
}

const ServiceSetup& tumblr()
{
    static const ServiceSetup setup{
        .service = "Tumblr",
        .requiredKeys = {kTumblrConsumerKeySetting, kTumblrConsumerSecretSetting, kTumblrWebHostSetting,
                         kTumblrAPIHostSetting},
        .addressKeys = {AddressKey{kTumblrWebHostSetting, {}}, AddressKey{kTumblrAPIHostSetting, {}}}};
    return setup;
}

// The hosts have no real default (an unset one is a reserved ".invalid"
// name), so Facebook cannot work without them.
const ServiceSetup& facebook()
{
    static const ServiceSetup setup{
        .service = "Facebook",
        .requiredKeys = {FCHostSettings::kAppIDKey, FCHostSettings::kGraphHostKey, FCHostSettings::kWebHostKey},
        .addressKeys = {AddressKey{FCHostSettings::kGraphHostKey, {}}, AddressKey{FCHostSettings::kRESTHostKey, {}},
                        AddressKey{FCHostSettings::kWebHostKey, {}}, AddressKey{FCHostSettings::kLoginHostKey, {}},
                        AddressKey{FCHostSettings::kPictureHostKey, {}}}};
    return setup;
}

const ServiceSetup& twitter()
{
    static const ServiceSetup setup{.service = "Twitter",
                                    .requiredKeys = {kTwitterConsumerKeySetting, kTwitterConsumerSecretSetting},
                                    .addressKeys = {AddressKey{kTwitterSignInHostSetting, {}},
                                                    AddressKey{kTwitterAPIHostSetting, {}},
                                                    AddressKey{kTwitterWebHostSetting, {}}}};
    return setup;
}

const ServiceSetup& twitterPhoto()
{
    static const ServiceSetup setup{
        .service = "Twitter",
        .requiredKeys = {kTwitterConsumerKeySetting, kTwitterConsumerSecretSetting, kTwitterImageHostSetting,
                         kTwitterImageHostKeySetting},
        .addressKeys = {AddressKey{kTwitterSignInHostSetting, {}}, AddressKey{kTwitterAPIHostSetting, {}},
                        AddressKey{kTwitterWebHostSetting, {}}, AddressKey{kTwitterImageHostSetting, {}}}};
    return setup;
}

const ServiceSetup& postcard()
{
    static const ServiceSetup setup{
        .service = "Postcard",
        .requiredKeys = {kPostcardAPIHostSetting, kPostcardApplicationKeySetting, kPostcardHelloKeySetting},
        .addressKeys = {AddressKey{kPostcardAPIHostSetting, {}},
                        AddressKey{kPostcardAnalyticsURLSetting, kWebSchemes}}};
    return setup;
}

const ServiceSetup& mail()
{
    static const ServiceSetup setup{.service = "Mail",
                                    .requiredKeys = {svc::MailSettings::kURLKey, svc::MailSettings::kFromKey},
                                    .addressKeys = {AddressKey{svc::MailSettings::kURLKey, {"smtp", "smtps"}}}};
    return setup;
}

const ServiceSetup& storePage()
{
    // The page may be a store application's own address, of any scheme.
    static const ServiceSetup setup{
        .service = "The store page", .requiredKeys = {kVTShareManagerStorePageURLSetting}, .addressKeys = {}};
    return setup;
}

}  // namespace service_setups
