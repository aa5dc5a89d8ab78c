#pragma once

#include "services/PrintDocument.h"
#include "services/PrintInfo.h"

#include "uikit/PopoverController.h"
#include "uikit/View.h"

#include "foundation/Error.h"

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace svc {

class PrintInteractionController;
class PrintPanelViewController;
class PrintDestination;

// Told what the print panel and its job do; every message is optional.
class PrintInteractionControllerDelegate {
public:
    virtual ~PrintInteractionControllerDelegate() = default;
    virtual void printInteractionControllerWillPresentPrinterOptions(PrintInteractionController& /*controller*/) {}
    virtual void printInteractionControllerDidPresentPrinterOptions(PrintInteractionController& /*controller*/) {}
    virtual void printInteractionControllerWillDismissPrinterOptions(PrintInteractionController& /*controller*/) {}
    virtual void printInteractionControllerDidDismissPrinterOptions(PrintInteractionController& /*controller*/) {}
    virtual void printInteractionControllerWillStartJob(PrintInteractionController& /*controller*/) {}
    virtual void printInteractionControllerDidFinishJob(PrintInteractionController& /*controller*/) {}
};

// Prints one item on a printer the system knows (CUPS): shows the print
// panel, and on Print sends a one-page document on a worker thread. The
// completion handler runs once per presentation, on the main thread, with
// whether a job was sent and the error (UIPrintErrorDomain) when not.
class PrintInteractionController : public std::enable_shared_from_this<PrintInteractionController>,
                                   public ui::PopoverControllerDelegate {
public:
    using CompletionHandler =
        std::function<void(PrintInteractionController&, bool completed, const std::optional<fnd::Error>& error)>;

    // The one print controller of the process.
    static std::shared_ptr<PrintInteractionController> sharedPrintController();

    const std::shared_ptr<PrintInfo>& printInfo() const { return printInfo_; }
    void setPrintInfo(std::shared_ptr<PrintInfo> info) { printInfo_ = std::move(info); }
    bool showsPageRange() const { return showsPageRange_; }
    void setShowsPageRange(bool shows) { showsPageRange_ = shows; }
    const PrintingItem& printingItem() const { return printingItem_; }
    void setPrintingItem(PrintingItem item) { printingItem_ = std::move(item); }
    std::shared_ptr<PrintInteractionControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<PrintInteractionControllerDelegate> delegate) { delegate_ = std::move(delegate); }

    // The panel as a popover pointing at `rect` of `view`. False (and the
    // handler called with the reason) when there is nothing printable or a
    // panel is already up.
    bool presentFromRect(const ui::Rect& rect, ui::View* view, bool animated, CompletionHandler completion);
    // The same panel as a centred form sheet, for callers without a view.
    bool presentAnimated(bool animated, CompletionHandler completion);
    // Closes the panel as Cancel would.
    void dismissAnimated(bool animated);

    // The panel while it is shown (for tests and callers that lay it out).
    PrintPanelViewController* printPanel() const { return panel_.get(); }
    // The name the print panel showed for the printer the last job went to
    // (empty before the first job), for the completion handler to tell.
    const std::string& jobPrinterName() const { return jobPrinterName_; }

    void popoverControllerDidDismissPopover(ui::PopoverController& popover) override;

private:
    bool prepare(CompletionHandler completion);
    void printersFound(std::vector<std::shared_ptr<PrintDestination>> printers);
    void print(const std::shared_ptr<PrintDestination>& printer, int copies);
    void closePanel(bool animated);
    void complete(bool completed, std::optional<fnd::Error> error);

    std::shared_ptr<PrintInfo> printInfo_;
    bool showsPageRange_ = false;
    PrintingItem printingItem_;
    std::weak_ptr<PrintInteractionControllerDelegate> delegate_;

    CompletionHandler completion_;
    std::string jobPrinterName_;
    std::shared_ptr<PrintPanelViewController> panel_;
    std::shared_ptr<ui::PopoverController> popover_;
    bool busy_ = false;  // from presentation until the handler has run
    std::shared_ptr<std::atomic<bool>> cancelJob_;
};

}  // namespace svc
