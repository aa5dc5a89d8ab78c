#include "services/PrintDocument.h"

#include "services/PrintError.h"

#include "graphics/ImageCodec.h"
#include "graphics/PDFDocument.h"

namespace svc {

namespace {

fnd::Result<gfx::BitmapRef> uprightBitmap(const PrintingItem& item)
{
    FND_TRY(checkPrintingItem(item));
    if (const auto* image = std::get_if<gfx::ImageRef>(&item))
        return (*image)->uprightBitmap();
    auto decoded = gfx::Image::decode(std::get<fnd::Data>(item));
    if (!decoded)
        return printError(PrintErrorUnknownImageFormat,
                          "The image to print cannot be read: " + decoded.error().localizedDescription());
    return (*decoded)->uprightBitmap();
}

}  // namespace

fnd::Result<void> checkPrintingItem(const PrintingItem& item)
{
    if (std::holds_alternative<std::monostate>(item) ||
        (std::holds_alternative<gfx::ImageRef>(item) && !std::get<gfx::ImageRef>(item)))
        return printError(PrintErrorNoContent, "There is nothing to print.");
    if (const auto* bytes = std::get_if<fnd::Data>(&item)) {
        if (gfx::detectImageType(*bytes) == gfx::ImageType::Unknown)
            return printError(PrintErrorUnknownImageFormat,
                              "The data to print is not an image of a known format (" + std::to_string(bytes->size()) +
                                  " bytes).");
    }
    return {};
}

fnd::Result<PrintDocument> makePrintDocument(const PrintingItem& item, PrintDocumentFormat format, gfx::Size pageSize)
{
    const gfx::BitmapRef bitmap = FND_TRY(uprightBitmap(item));
    if (format == PrintDocumentFormat::JPEG)
        return PrintDocument{"image/jpeg", FND_TRY(gfx::encodeJPEG(*bitmap, 0.95f))};
    return PrintDocument{"application/pdf", FND_TRY(gfx::makeOnePagePDF(*bitmap, pageSize))};
}

}  // namespace svc
