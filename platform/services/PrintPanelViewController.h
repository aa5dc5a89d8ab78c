#pragma once

#include "services/PrintDestination.h"

#include "uikit/Button.h"
#include "uikit/Label.h"
#include "uikit/ViewController.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace svc {

// The print options: the printers (one chosen), the number of copies
// (1-99), the page range when asked for (the item is one page), Print and
// Cancel. Until the printers are known it says it is looking for them; with
// none it says "No printers found" and offers only Cancel.
class PrintPanelViewController : public ui::ViewController {
public:
    struct Choice {
        std::shared_ptr<PrintDestination> printer;
        int copies = 1;
    };
    using PrintAction = std::function<void(const Choice&)>;
    using CancelAction = std::function<void()>;

    PrintPanelViewController(bool showsPageRange, PrintAction print, CancelAction cancel);

    // The printers found; the first is chosen.
    void setPrinters(std::vector<std::shared_ptr<PrintDestination>> printers);
    bool printersKnown() const { return printers_.has_value(); }

    void loadView() override;

    static constexpr const char* kNoPrintersText = "No printers found";
    static constexpr const char* kPrintTitle = "Print";
    static constexpr const char* kCancelTitle = "Cancel";
    static constexpr const char* kFewerTitle = "-";
    static constexpr const char* kMoreTitle = "+";
    static constexpr ui::Float kWidth = 320;

private:
    void rebuild();
    ui::Float addPrinterRows(ui::View& view, ui::Float y);
    ui::Float addCopiesRow(ui::View& view, ui::Float y);
    void choosePrinter(size_t index);
    void fewerCopies();
    void moreCopies();
    void changeCopies(int delta);
    void printTouched();
    void cancelTouched();

    bool showsPageRange_;
    PrintAction print_;
    CancelAction cancel_;
    std::optional<std::vector<std::shared_ptr<PrintDestination>>> printers_;
    size_t chosen_ = 0;
    int copies_ = 1;
    std::vector<std::shared_ptr<ui::Button>> printerRows_;
    std::shared_ptr<ui::Label> copiesLabel_;
};

}  // namespace svc
