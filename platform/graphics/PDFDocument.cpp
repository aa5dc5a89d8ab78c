#include "graphics/PDFDocument.h"

#include "graphics/CairoUtil.h"

#include <algorithm>
#include <cairo-pdf.h>
#include <cmath>
#include <string>

namespace gfx {

namespace {

constexpr const char* kPDFErrorDomain = "KestrovaGraphicsErrorDomain";

cairo_status_t appendToData(void* closure, const unsigned char* bytes, unsigned int length)
{
    static_cast<fnd::Data*>(closure)->insert(static_cast<fnd::Data*>(closure)->end(), bytes, bytes + length);
    return CAIRO_STATUS_SUCCESS;
}

fnd::Error pdfError(const std::string& what)
{
    return fnd::Error::make(kPDFErrorDomain, 1, "cannot make the one-page PDF: " + what);
}

}  // namespace

fnd::Result<fnd::Data> makeOnePagePDF(const Bitmap& bitmap, Size pageSize)
{
    if (!(pageSize.width > 0 && pageSize.height > 0) || !std::isfinite(pageSize.width) ||
        !std::isfinite(pageSize.height))
        return pdfError("the page size " + std::to_string(pageSize.width) + " x " + std::to_string(pageSize.height) +
                        " is not a page");
    CairoSurface image = makeCairoSurface(bitmap);
    if (!image)
        return pdfError("out of memory for the " + std::to_string(bitmap.width()) + " x " +
                        std::to_string(bitmap.height()) + " image");

    fnd::Data pdf;
    CairoSurface page(cairo_pdf_surface_create_for_stream(appendToData, &pdf, pageSize.width, pageSize.height));
    cairo_t* cr = cairo_create(page.get());
    const double scale = std::min(pageSize.width / bitmap.width(), pageSize.height / bitmap.height());
    cairo_translate(cr, (pageSize.width - bitmap.width() * scale) / 2, (pageSize.height - bitmap.height() * scale) / 2);
    cairo_scale(cr, scale, scale);
    cairo_set_source_surface(cr, image.get(), 0, 0);
    // Smooth when the printer scales the embedded pixels, not blocky.
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    cairo_paint(cr);
    cairo_show_page(cr);
    const cairo_status_t drawStatus = cairo_status(cr);
    cairo_destroy(cr);
    // Finishing writes the trailer into `pdf` before the surface goes.
    cairo_surface_finish(page.get());
    const cairo_status_t status = drawStatus != CAIRO_STATUS_SUCCESS ? drawStatus : cairo_surface_status(page.get());
    if (status != CAIRO_STATUS_SUCCESS)
        return pdfError(cairo_status_to_string(status));
    return pdf;
}

}  // namespace gfx
