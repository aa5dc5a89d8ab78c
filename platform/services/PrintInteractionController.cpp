#include "services/PrintInteractionController.h"

#include "services/PrintDestination.h"
#include "services/PrintError.h"
#include "services/PrintJob.h"
#include "services/PrintPanelViewController.h"
#include "services/TopmostViewController.h"

#include "foundation/RunLoop.h"
#include "foundation/Thread.h"

namespace svc {

namespace {

constexpr const char* kDefaultJobName = "Photo";

// A refusal before any panel shows still reaches the handler on the main
// thread, after the caller's present call has returned, as every answer does.
void refuse(PrintInteractionController& controller, PrintInteractionController::CompletionHandler completion,
            fnd::Error error)
{
    if (!completion)
        return;
    fnd::RunLoop::main().post([controller = controller.shared_from_this(), completion = std::move(completion),
                               error = std::move(error)] { completion(*controller, false, error); });
}

}  // namespace

std::shared_ptr<PrintInteractionController> PrintInteractionController::sharedPrintController()
{
    static const std::shared_ptr<PrintInteractionController> shared(new PrintInteractionController());
    return shared;
}

bool PrintInteractionController::prepare(CompletionHandler completion)
{
    if (busy_) {
        refuse(*this, std::move(completion),
               printError(PrintErrorNotAvailable, "Printing is not available now: the print panel is already shown."));
        return false;
    }
    if (auto printable = checkPrintingItem(printingItem_); !printable) {
        refuse(*this, std::move(completion), printable.error());
        return false;
    }
    busy_ = true;
    completion_ = std::move(completion);
    std::weak_ptr<PrintInteractionController> weak = weak_from_this();
    panel_ = std::make_shared<PrintPanelViewController>(
        showsPageRange_,
        [weak](const PrintPanelViewController::Choice& choice) {
            if (auto self = weak.lock())
                self->print(choice.printer, choice.copies);
        },
        [weak] {
            if (auto self = weak.lock())
                self->dismissAnimated(true);
        });
    // Asking the scheduler may take a while over the network: the panel
    // says it is looking meanwhile.
    fnd::Thread::detach(
        [weak] {
            auto printers = PrintDestination::listAll();
            fnd::RunLoop::main().post([weak, printers = std::move(printers)]() mutable {
                if (auto self = weak.lock())
                    self->printersFound(std::move(printers));
            });
        },
        "print-printers");
    if (auto d = delegate())
        d->printInteractionControllerWillPresentPrinterOptions(*this);
    return true;
}

bool PrintInteractionController::presentFromRect(const ui::Rect& rect, ui::View* view, bool animated,
                                                 CompletionHandler completion)
{
    if (!view || !view->window()) {
        refuse(*this, std::move(completion),
               printError(PrintErrorNotAvailable, "The print panel cannot be shown: the view is not on screen."));
        return false;
    }
    if (!prepare(std::move(completion)))
        return false;
    popover_ = std::make_shared<ui::PopoverController>(panel_);
    popover_->setDelegate(std::weak_ptr<ui::PopoverControllerDelegate>(shared_from_this()));
    popover_->presentPopoverFromRect(rect, view, ui::PopoverArrowDirectionAny, animated);
    if (auto d = delegate())
        d->printInteractionControllerDidPresentPrinterOptions(*this);
    return true;
}

bool PrintInteractionController::presentAnimated(bool animated, CompletionHandler completion)
{
    ui::ViewController* presenter = topmostViewController();
    if (!presenter) {
        refuse(*this, std::move(completion),
               printError(PrintErrorNotAvailable, "The print panel cannot be shown: there is no window."));
        return false;
    }
    if (!prepare(std::move(completion)))
        return false;
    presenter->presentViewController(panel_, animated);
    if (auto d = delegate())
        d->printInteractionControllerDidPresentPrinterOptions(*this);
    return true;
}

void PrintInteractionController::printersFound(std::vector<std::shared_ptr<PrintDestination>> printers)
{
    if (!panel_)
        return;
    panel_->setPrinters(std::move(printers));
    if (popover_)
        popover_->setPopoverContentSize(panel_->contentSizeForViewInPopover(), false);
}

void PrintInteractionController::dismissAnimated(bool animated)
{
    if (!panel_)
        return;
    closePanel(animated);
    complete(false, std::nullopt);
}

void PrintInteractionController::popoverControllerDidDismissPopover(ui::PopoverController& /*popover*/)
{
    // A touch outside closed the panel: the same as Cancel.
    popover_.reset();
    dismissAnimated(true);
}

void PrintInteractionController::closePanel(bool animated)
{
    if (auto d = delegate())
        d->printInteractionControllerWillDismissPrinterOptions(*this);
    if (popover_)
        popover_->dismissPopoverAnimated(animated);
    else if (panel_->presentingViewController())
        panel_->dismissViewController(animated);
    popover_.reset();
    panel_.reset();
    if (auto d = delegate())
        d->printInteractionControllerDidDismissPrinterOptions(*this);
}

void PrintInteractionController::print(const std::shared_ptr<PrintDestination>& printer, int copies)
{
    closePanel(true);
    jobPrinterName_ = printer->displayName();
    if (auto d = delegate())
        d->printInteractionControllerWillStartJob(*this);
    const std::shared_ptr<PrintInfo> info = printInfo_ ? printInfo_ : PrintInfo::printInfo();
    PrintJobRequest request{info->jobName().empty() ? kDefaultJobName : info->jobName(), copies, info->duplex(),
                            info->outputType() == PrintInfoOutputType::Grayscale};
    cancelJob_ = std::make_shared<std::atomic<bool>>(false);
    std::weak_ptr<PrintInteractionController> weak = weak_from_this();
    fnd::Thread::detach(
        [printer, item = printingItem_, request, cancel = cancelJob_, weak] {
            auto result = runPrintJob(*printer, item, request, *cancel);
            fnd::RunLoop::main().post([weak, result] {
                auto self = weak.lock();
                if (!self)
                    return;
                if (auto d = self->delegate())
                    d->printInteractionControllerDidFinishJob(*self);
                self->complete(result.ok(), result.ok() ? std::nullopt : std::optional(result.error()));
            });
        },
        "print-job");
}

void PrintInteractionController::complete(bool completed, std::optional<fnd::Error> error)
{
    busy_ = false;
    cancelJob_.reset();
    CompletionHandler handler = std::move(completion_);
    completion_ = nullptr;
    if (handler)
        handler(*this, completed, error);
}

}  // namespace svc
