#pragma once

#include "PromoboardSDK/service/PMSDKWebService.h"

#include "graphics/Image.h"

#include <functional>
#include <string>
#include <string_view>

// The request layer's listener for one picture a view asked for. The layer
// answers on whatever thread it likes, and a folded answer may come without
// the tag it was asked with, so the reply takes the bytes from either shape,
// decodes them off the main thread and hands the picture to `show` on the
// main thread. `show` checks that its view still wants that picture (the view
// may be gone, or may have asked for another address since).
class PMSDKImageReply : public PMWSResponder {
public:
    using Show = std::function<void(gfx::ImageRef image)>;
    // `url`: the address asked, which a log of bytes that are no picture names.
    PMSDKImageReply(std::string url, Show show) : url_(std::move(url)), show_(std::move(show)) {}

    // A tagged answer's "data", or the untagged bytes; an error, an error
    // under "data", or bytes that are no picture (logged with the address)
    // change nothing.
    void PMWSresponse(const fnd::Value& result, const std::optional<fnd::Error>& error) override;

private:
    std::string url_;
    Show show_;
};

// The address of one of the panel's own pictures on the service's
// static-image host (`promotion_image_url`).
std::string PMSDKStaticImageURL(std::string_view path);
