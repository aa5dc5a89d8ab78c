#include "PromoboardSDK/service/PMSDKImageReply.h"

#include "foundation/DispatchQueue.h"
#include "foundation/Log.h"
#include "foundation/RunLoop.h"
#include "foundation/Settings.h"

void PMSDKImageReply::PMWSresponse(const fnd::Value& result, const std::optional<fnd::Error>& error)
{
    if (error)
        return;
    const fnd::Value& bytes = result.isDictionary() ? result["data"] : result;
    if (!bytes.isData())
        return;
    // Decoding is pixel work, kept off the main thread even when the answer
    // came from memory inside the request call.
    fnd::DispatchQueue::global()->async([url = url_, show = show_, data = bytes.data()] {
        auto image = gfx::Image::decode(data);
        if (!image) {
            fnd::log("promotion picture " + url + " not decoded: " + image.error().localizedDescription());
            return;
        }
        fnd::RunLoop::performOnMainThread([show, image = image.value()] { show(image); });
    });
}

std::string PMSDKStaticImageURL(std::string_view path)
{
    return fnd::Settings::shared().string(PMSDKWebService::kImageURLSetting) + std::string(path);
}
