#include "services/PrintJob.h"

#include "services/PrintError.h"

#include "graphics/PDFDocument.h"

#include <cups/cups.h>

#include <algorithm>
#include <memory>

namespace svc {

namespace {

constexpr int kConnectTimeoutMilliseconds = 10000;
constexpr double kTransferTimeoutSeconds = 30;
constexpr size_t kWriteChunk = 64 * 1024;
constexpr const char* kDocumentFormat = "document-format";

struct HTTPCloser {
    void operator()(http_t* http) const { httpClose(http); }
};
struct DestInfoDeleter {
    void operator()(cups_dinfo_t* info) const { cupsFreeDestInfo(info); }
};
struct OptionsDeleter {
    int count = 0;
    cups_option_t* options = nullptr;
    ~OptionsDeleter() { cupsFreeOptions(count, options); }
    void add(const char* name, const std::string& value)
    {
        count = cupsAddOption(name, value.c_str(), count, &options);
    }
};

fnd::Error jobFailed(const PrintDestination& printer, const std::string& step)
{
    return printError(PrintErrorJobFailed,
                      "Printing on " + printer.displayName() + " failed while " + step + ": " + cupsLastErrorString());
}

const char* sidesKeyword(PrintInfoDuplex duplex)
{
    switch (duplex) {
    case PrintInfoDuplex::LongEdge: return CUPS_SIDES_TWO_SIDED_PORTRAIT;
    case PrintInfoDuplex::ShortEdge: return CUPS_SIDES_TWO_SIDED_LANDSCAPE;
    case PrintInfoDuplex::None: break;
    }
    return CUPS_SIDES_ONE_SIDED;
}

// The printer's default paper in points, A4 when it does not say.
gfx::Size defaultPageSize(http_t* http, cups_dest_t* dest, cups_dinfo_t* info)
{
    cups_size_t size{};
    if (cupsGetDestMediaDefault(http, dest, info, 0, &size) && size.width > 0 && size.length > 0)
        return {gfx::Float(size.width * 72.0 / 2540.0), gfx::Float(size.length * 72.0 / 2540.0)};
    return gfx::kA4PageSize;
}

}  // namespace

fnd::Result<void> runPrintJob(const PrintDestination& printer, const PrintingItem& item, const PrintJobRequest& request,
                              const std::atomic<bool>& cancel)
{
    FND_TRY(checkPrintingItem(item));
    cups_dest_t* dest = printer.dest();
    // CUPS polls this flag while it connects.
    int cancelConnect = 0;
    std::unique_ptr<http_t, HTTPCloser> http(
        cupsConnectDest(dest, printer.isDirect() ? CUPS_DEST_FLAGS_DEVICE : CUPS_DEST_FLAGS_NONE,
                        kConnectTimeoutMilliseconds, &cancelConnect, nullptr, 0, nullptr, nullptr));
    if (!http)
        return jobFailed(printer, "connecting");
    // A printer that stops answering ends the job instead of hanging it.
    httpSetTimeout(http.get(), kTransferTimeoutSeconds, nullptr, nullptr);
    std::unique_ptr<cups_dinfo_t, DestInfoDeleter> info(cupsCopyDestInfo(http.get(), dest));
    if (!info)
        return jobFailed(printer, "asking for its capabilities");

    const bool takesPDF = cupsCheckDestSupported(http.get(), dest, info.get(), kDocumentFormat, CUPS_FORMAT_PDF);
    const bool takesJPEG = cupsCheckDestSupported(http.get(), dest, info.get(), kDocumentFormat, CUPS_FORMAT_JPEG);
    const PrintDocument document =
        FND_TRY(makePrintDocument(item, !takesPDF && takesJPEG ? PrintDocumentFormat::JPEG : PrintDocumentFormat::PDF,
                                  defaultPageSize(http.get(), dest, info.get())));
    if (cancel.load())
        return jobFailed(printer, "being cancelled");

    OptionsDeleter options;
    options.add(CUPS_COPIES, std::to_string(std::clamp(request.copies, 1, 99)));
    options.add(CUPS_SIDES, sidesKeyword(request.duplex));
    if (request.grayscale)
        options.add(CUPS_PRINT_COLOR_MODE, CUPS_PRINT_COLOR_MODE_MONOCHROME);
    int jobID = 0;
    if (cupsCreateDestJob(http.get(), dest, info.get(), &jobID, request.jobName.c_str(), options.count,
                          options.options) != IPP_STATUS_OK)
        return jobFailed(printer, "creating the job");
    if (cupsStartDestDocument(http.get(), dest, info.get(), jobID, request.jobName.c_str(), document.format.c_str(), 0,
                              nullptr, 1) != HTTP_STATUS_CONTINUE)
        return jobFailed(printer, "starting the document");
    for (size_t offset = 0; offset < document.bytes.size(); offset += kWriteChunk) {
        const size_t length = std::min(kWriteChunk, document.bytes.size() - offset);
        if (cancel.load() ||
            cupsWriteRequestData(http.get(), reinterpret_cast<const char*>(document.bytes.data()) + offset, length) !=
                HTTP_STATUS_CONTINUE) {
            cupsCancelDestJob(http.get(), dest, jobID);
            return jobFailed(printer, "sending the document");
        }
    }
    if (cupsFinishDestDocument(http.get(), dest, info.get()) != IPP_STATUS_OK)
        return jobFailed(printer, "finishing the document");
    return {};
}

}  // namespace svc
