#include "ShareManager/ShareServiceSetups.h"

#include "ShareManager/VTShareManager.h"
#include "ShareManager/flickr/VTFlickrShareManager.h"
#include "ShareManager/tumblr/VTTumblrShareManager.h"
#include "ShareManager/twitter/VTTwitterShareManager.h"

#include "facebook/core/FCHostSettings.h"
#include "postcard/service/PCServiceSettings.h"

#include "services/MailSettings.h"

namespace service_setups {

const ServiceSetup& flickr()
{
    static const ServiceSetup setup{"Flickr", {kFlickrAPIKeySetting, kFlickrSharedSecretSetting}};
    return setup;
}

const ServiceSetup& tumblr()
{
    static const ServiceSetup setup{
        "Tumblr",
        {kTumblrConsumerKeySetting, kTumblrConsumerSecretSetting, kTumblrWebHostSetting, kTumblrAPIHostSetting}};
    return setup;
}

// The hosts have no real default (an unset one is a reserved ".invalid"
// name), so Facebook cannot work without them.
const ServiceSetup& facebook()
{
    static const ServiceSetup setup{
        "Facebook", {FCHostSettings::kAppIDKey, FCHostSettings::kGraphHostKey, FCHostSettings::kWebHostKey}};
    return setup;
}

const ServiceSetup& twitter()
{
    static const ServiceSetup setup{"Twitter", {kTwitterConsumerKeySetting, kTwitterConsumerSecretSetting}};
    return setup;
}

const ServiceSetup& twitterPhoto()
{
    static const ServiceSetup setup{"Twitter",
                                    {kTwitterConsumerKeySetting, kTwitterConsumerSecretSetting,
                                     kTwitterImageHostSetting, kTwitterImageHostKeySetting}};
    return setup;
}

const ServiceSetup& postcard()
{
    static const ServiceSetup setup{
        "Postcard", {kPostcardAPIHostSetting, kPostcardApplicationKeySetting, kPostcardHelloKeySetting}};
    return setup;
}

const ServiceSetup& mail()
{
    static const ServiceSetup setup{"Mail", {svc::MailSettings::kURLKey, svc::MailSettings::kFromKey}};
    return setup;
}

const ServiceSetup& storePage()
{
    static const ServiceSetup setup{"The store page", {kVTShareManagerStorePageURLSetting}};
    return setup;
}

}  // namespace service_setups
