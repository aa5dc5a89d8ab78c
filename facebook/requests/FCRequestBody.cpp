#include "facebook/requests/FCRequestBody.h"

#include "facebook/core/FCLogger.h"
#include "facebook/requests/FCRequest.h"

#include "foundation/Log.h"
#include "foundation/StringFormat.h"

std::string FCRequestBody::mimeContentType() { return fnd::format("multipart/form-data; boundary=%@", kBoundary); }

void FCRequestBody::appendUTF8(std::string_view text)
{
    mutableData_.insert(mutableData_.end(), text.begin(), text.end());
}

void FCRequestBody::appendRecordBoundary() { appendUTF8(fnd::format("\r\n--%@\r\n", kBoundary)); }

void FCRequestBody::beginPiece()
{
    if (mutableData_.empty())
        appendUTF8(fnd::format("--%@\r\n", kBoundary));
}

void FCRequestBody::appendFormField(std::string_view key, std::string_view text, FCLogger& logger)
{
    beginPiece();
    appendUTF8(fnd::format("Content-Disposition: form-data; name=\"%@\"\r\n\r\n", key));
    appendUTF8(text);
    appendRecordBoundary();
    logger.appendFormat("\n    %@:\t%@", key, text);
}

void FCRequestBody::appendFile(std::string_view key, std::string_view contentType, const fnd::Data& bytes)
{
    beginPiece();
    appendUTF8(fnd::format("Content-Disposition: form-data; name=\"%@\"; filename=\"%@\"\r\n", key, key));
    appendUTF8(fnd::format("Content-Type: %@\r\n\r\n", contentType));
    mutableData_.insert(mutableData_.end(), bytes.begin(), bytes.end());
    appendRecordBoundary();
}

void FCRequestBody::appendWithKey(std::string_view key, const FCRequestParameters::Parameter& value, FCLogger& logger)
{
    if (const gfx::ImageRef* image = std::get_if<gfx::ImageRef>(&value)) {
        fnd::Result<fnd::Data> png = *image ? (*image)->pngRepresentation()
                                            : fnd::Result<fnd::Data>(fnd::Error::make("FCRequestBody", 1, "no image"));
        if (!png) {
            // Sent empty, so the service answers with its own error rather
            // than the request silently losing a part.
            fnd::log(fnd::format("FCRequestBody: the image \"%@\" has no PNG form: %@", key,
                                 png.error().localizedDescription()));
            appendFile(key, "image/png", {});
            return;
        }
        appendFile(key, "image/png", *png);
        logger.appendFormat("\n    %@:\t<Image - %d kB>", key, png->size() / 1024);
        return;
    }
    if (const fnd::Data* data = std::get_if<fnd::Data>(&value)) {
        appendFile(key, "content/unknown", *data);
        logger.appendFormat("\n    %@:\t<Data - %d kB>", key, data->size() / 1024);
        return;
    }
    appendFormField(key, FCRequest::parameterText(value), logger);
}
