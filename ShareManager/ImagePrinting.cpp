#include "ShareManager/ImagePrinting.h"

#include "uikit/AlertView.h"

#include "foundation/Log.h"

void prepareImagePrint(svc::PrintInteractionController& printer, const std::string& jobName, gfx::ImageRef image)
{
    auto info = svc::PrintInfo::printInfo();
    info->setOutputType(svc::PrintInfoOutputType::General);
    info->setJobName(jobName);
    info->setDuplex(svc::PrintInfoDuplex::None);
    printer.setPrintInfo(info);
    printer.setShowsPageRange(true);
    printer.setPrintingItem(std::move(image));
}

void reportPrintFailure(const fnd::Error& error)
{
    fnd::log("FAILED! due to error in domain " + error.domain + " with error code " +
             std::to_string(static_cast<unsigned>(error.code)));
    ui::AlertView::create("Printing failed.", error.localizedDescription(), {}, "OK")->show();
}
