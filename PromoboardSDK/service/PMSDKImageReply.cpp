#include "PromoboardSDK/service/PMSDKImageReply.h"

#include "foundation/DispatchQueue.h"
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
    fnd::DispatchQueue::global()->async([show = show_, data = bytes.data()] {
        gfx::ImageRef image = gfx::Image::fromData(data);
        if (!image)
            return;
        fnd::RunLoop::performOnMainThread([show, image] { show(image); });
    });
}

std::string PMSDKStaticImageURL(std::string_view path)
{
    return fnd::Settings::shared().string(PMSDKWebService::kImageURLSetting) + std::string(path);
}
