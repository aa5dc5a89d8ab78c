#pragma once

#include "services/PrintDestination.h"
#include "services/PrintDocument.h"
#include "services/PrintInfo.h"

#include "foundation/Error.h"

#include <atomic>
#include <string>

namespace svc {

struct PrintJobRequest {
    std::string jobName;
    int copies = 1;
    PrintInfoDuplex duplex = PrintInfoDuplex::None;
    bool grayscale = false;
};

// Prints the item on the printer, on the calling thread, which it blocks
// (call it on a worker): connects (as a device for a printer made from a
// URI), asks for the default paper and the formats taken, makes the
// document (PDF, or JPEG for a printer that takes JPEG and not PDF), creates
// the job and sends the document. Every network step is bounded in time;
// `cancel` set stops at the next step. A failure is a print error: no
// content or unknown image format for a bad item, job failed for anything
// the printer or the network refused, with CUPS's reason.
fnd::Result<void> runPrintJob(const PrintDestination& printer, const PrintingItem& item, const PrintJobRequest& request,
                              const std::atomic<bool>& cancel);

}  // namespace svc
