#include "services/PrintPanelViewController.h"

#include "uikit/ViewBuilders.h"

#include <algorithm>

namespace svc {

namespace {

constexpr ui::Float kRowHeight = 40;
constexpr int kMaxCopies = 99;
const ui::Color kTint = ui::Color::rgba(0.0f, 0.48f, 1.0f);
const ui::Font kFont = ui::Font::systemFont(17);

}  // namespace

PrintPanelViewController::PrintPanelViewController(bool showsPageRange, PrintAction print, CancelAction cancel)
    : showsPageRange_(showsPageRange), print_(std::move(print)), cancel_(std::move(cancel))
{
    setModalPresentationStyle(ui::ModalPresentationStyle::FormSheet);
}

void PrintPanelViewController::setPrinters(std::vector<std::shared_ptr<PrintDestination>> printers)
{
    printers_ = std::move(printers);
    chosen_ = 0;
    if (isViewLoaded())
        rebuild();
}

void PrintPanelViewController::loadView()
{
    setView(std::make_shared<ui::View>(ui::Rect(0, 0, kWidth, 200)));
    view()->setBackgroundColor(ui::Color::white());
    rebuild();
}

ui::Float PrintPanelViewController::addPrinterRows(ui::View& view, ui::Float y)
{
    printerRows_.clear();
    auto weak = weakSelf<PrintPanelViewController>();
    for (size_t i = 0; i < printers_->size(); ++i, y += kRowHeight) {
        auto row = ui::makeButton(ui::Rect(10, y, kWidth - 20, kRowHeight - 4), (*printers_)[i]->displayName(), kFont,
                                  ui::Color::black());
        row->addAction(
            [weak, i](ui::Control*, const ui::Event*) {
                if (auto self = weak.lock())
                    self->choosePrinter(i);
            },
            ui::ControlEventTouchUpInside);
        view.addSubview(row);
        printerRows_.push_back(row);
    }
    choosePrinter(0);
    return y;
}

void PrintPanelViewController::choosePrinter(size_t index)
{
    chosen_ = index;
    for (size_t i = 0; i < printerRows_.size(); ++i) {
        printerRows_[i]->setBackgroundColor(i == chosen_ ? kTint : ui::Color::gray(0.93f));
        printerRows_[i]->setTitleColor(i == chosen_ ? ui::Color::white() : ui::Color::black());
    }
}

ui::Float PrintPanelViewController::addCopiesRow(ui::View& view, ui::Float y)
{
    copiesLabel_ = ui::makeLabel(ui::Rect(10, y, 180, kRowHeight - 4), "", kFont, ui::Color::black());
    view.addSubview(copiesLabel_);
    auto fewer = ui::makeButton(ui::Rect(kWidth - 110, y, 45, kRowHeight - 4), kFewerTitle, kFont, kTint);
    fewer->addTarget(this, &PrintPanelViewController::fewerCopies, ui::ControlEventTouchUpInside);
    view.addSubview(fewer);
    auto more = ui::makeButton(ui::Rect(kWidth - 55, y, 45, kRowHeight - 4), kMoreTitle, kFont, kTint);
    more->addTarget(this, &PrintPanelViewController::moreCopies, ui::ControlEventTouchUpInside);
    view.addSubview(more);
    changeCopies(0);
    return y + kRowHeight;
}

void PrintPanelViewController::fewerCopies() { changeCopies(-1); }

void PrintPanelViewController::moreCopies() { changeCopies(+1); }

void PrintPanelViewController::changeCopies(int delta)
{
    copies_ = std::clamp(copies_ + delta, 1, kMaxCopies);
    copiesLabel_->setText(copies_ == 1 ? "1 Copy" : std::to_string(copies_) + " Copies");
}

void PrintPanelViewController::rebuild()
{
    ui::View& root = *view();
    while (!root.subviews().empty())
        root.subviews().back()->removeFromSuperview();
    root.addSubview(ui::makeLabel(ui::Rect(0, 8, kWidth, 30), "Printer Options", ui::Font::boldSystemFont(17),
                                  ui::Color::black(), ui::TextAlignment::Center));
    ui::Float y = 46;
    const bool ready = printers_ && !printers_->empty();
    if (!ready) {
        root.addSubview(ui::makeLabel(ui::Rect(10, y, kWidth - 20, kRowHeight),
                                      printers_ ? kNoPrintersText : "Looking for printers...", kFont,
                                      ui::Color::gray(0.4f), ui::TextAlignment::Center));
        y += kRowHeight;
    } else {
        y = addCopiesRow(root, addPrinterRows(root, y) + 6);
        if (showsPageRange_) {
            root.addSubview(ui::makeLabel(ui::Rect(10, y, kWidth - 20, kRowHeight - 4), "Pages: 1 of 1", kFont,
                                          ui::Color::black()));
            y += kRowHeight;
        }
    }
    y += 6;
    auto cancel = ui::makeButton(ui::Rect(10, y, ready ? 145 : kWidth - 20, kRowHeight), kCancelTitle, kFont, kTint);
    cancel->addTarget(this, &PrintPanelViewController::cancelTouched, ui::ControlEventTouchUpInside);
    root.addSubview(cancel);
    if (ready) {
        auto print =
            ui::makeButton(ui::Rect(165, y, 145, kRowHeight), kPrintTitle, ui::Font::boldSystemFont(17), kTint);
        print->addTarget(this, &PrintPanelViewController::printTouched, ui::ControlEventTouchUpInside);
        root.addSubview(print);
    }
    y += kRowHeight + 10;
    root.setFrame(ui::Rect(0, 0, kWidth, y));
    setContentSizeForViewInPopover({kWidth, y});
}

void PrintPanelViewController::printTouched() { print_({(*printers_)[chosen_], copies_}); }

void PrintPanelViewController::cancelTouched() { cancel_(); }

}  // namespace svc
