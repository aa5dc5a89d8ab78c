#pragma once

#include "graphics/Geometry.h"
#include "graphics/Image.h"

#include "foundation/Error.h"
#include "foundation/Value.h"

#include <string>
#include <variant>

namespace svc {

// What is printed: nothing yet, an image, or the bytes of an image file.
using PrintingItem = std::variant<std::monostate, gfx::ImageRef, fnd::Data>;

// The file a printer is sent.
struct PrintDocument {
    std::string format;  // "application/pdf" or "image/jpeg"
    fnd::Data bytes;
};

enum class PrintDocumentFormat { PDF, JPEG };

// Whether the item can be printed at all, without decoding it: an error of
// code no content for an empty item, unknown image format for bytes that
// do not start like an image file.
fnd::Result<void> checkPrintingItem(const PrintingItem& item);

// The document for the printer: the upright image fitted on a page of
// `pageSize` points in a one-page PDF, or the image alone as JPEG for a
// printer that takes JPEG and not PDF. Decodes image bytes (unknown image
// format when they do not decode).
fnd::Result<PrintDocument> makePrintDocument(const PrintingItem& item, PrintDocumentFormat format, gfx::Size pageSize);

}  // namespace svc
