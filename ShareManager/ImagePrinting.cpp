#include "ShareManager/ImagePrinting.h"

#include "uikit/AlertView.h"

#include "foundation/ApplicationName.h"
#include "foundation/Log.h"

std::string imagePrintJobName() { return std::string(fnd::kApplicationName) + " printing"; }

void prepareImagePrint(svc::PrintInteractionController& printer, gfx::ImageRef image)
{
    auto info = svc::PrintInfo::printInfo();
    info->setOutputType(svc::PrintInfoOutputType::General);
    info->setJobName(imagePrintJobName());
    info->setDuplex(svc::PrintInfoDuplex::None);
    printer.setPrintInfo(info);
    printer.setShowsPageRange(true);
    printer.setPrintingItem(std::move(image));
}

bool reportPrintOutcome(const svc::PrintInteractionController& printer, bool completed,
                        const std::optional<fnd::Error>& error)
{
    if (completed) {
        ui::AlertView::create("", "Sent to " + printer.jobPrinterName(), {}, "OK")->show();
        return true;
    }
    // Closed without printing: the user's own choice, nothing to tell.
    if (!error)
        return true;
    fnd::log("FAILED! due to error in domain " + error->domain + " with error code " +
             std::to_string(static_cast<unsigned>(error->code)));
    ui::AlertView::create("Printing failed.", error->localizedDescription(), {}, "OK")->show();
    return false;
}
