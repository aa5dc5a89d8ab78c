#include "Select-PP-Categories-Presets/BrowserCellLooks.h"

#include <algorithm>

namespace browser_cell_looks {

CellFrame buildCellFrame(ui::TableViewCell& cell, const ui::Rect& thumbnailFrame)
{
    const ui::Rect row(0, 0, kCellWidth, kCellHeight);
    cell.setFrame(row);
    // The rows lie on the list's dark screen, which their light texts need:
    // a table cell's own white would hide them.
    cell.setBackgroundColor(ui::Color::clear());
    CellFrame frame{std::make_shared<ui::View>(row), std::make_shared<ui::View>(row),
                    std::make_shared<BorderedImageView>(thumbnailFrame)};
    frame.main->setBackgroundColor(ui::Color::clear());
    frame.highlight->setBackgroundColor(ui::Color::rgba(0.2f, 0.45f, 0.8f, 0.5f));
    frame.highlight->setAlpha(0);
    frame.main->addSubview(frame.highlight);
    frame.thumbnail->setBackgroundColor(ui::Color::clear());
    frame.main->addSubview(frame.thumbnail);
    cell.contentView()->addSubview(frame.main);
    return frame;
}

void applySelectionLook(bool animated, const std::function<void()>& changes)
{
    if (animated) {
        changes();
        return;
    }
    ui::View::beginAnimations(kSelectionAnimation);
    ui::View::setAnimationCurve(ui::ViewAnimationCurve::EaseInOut);
    ui::View::setAnimationDelay(kSelectionDelay);
    changes();
    ui::View::commitAnimations();
}

void showSelected(bool selected, ui::View& highlight, const std::vector<LabelPair>& labels)
{
    highlight.setAlpha(selected ? 1 : 0);
    for (const LabelPair& pair : labels) {
        if (selected)
            pair.selected->setText(pair.normal->text());
        pair.selected->setAlpha(selected ? 1 : 0);
        pair.normal->setAlpha(selected ? 0 : 1);
    }
}

void applyEditLook(bool editing, ui::View& mainView, const ui::View& thumbnail, const std::vector<ui::View*>& fading)
{
    ui::View::beginAnimations(kEditAnimation);
    ui::View::setAnimationDuration(kEditDuration);
    ui::Rect frame = mainView.frame();
    frame.origin.x = editing ? ui::TableViewCell::kEditingControlWidth - thumbnail.frame().minX() : 0;
    mainView.setFrame(frame);
    for (ui::View* view : fading)
        view->setAlpha(editing ? 0 : 1);
    ui::View::commitAnimations();
}

void endTextsBeforeRowEnd(ui::TableViewCell& cell, const ui::View& mainView, ui::Float end,
                          const std::vector<ui::Label*>& labels)
{
    const ui::Float rowEnd = cell.contentView()->bounds().width() - mainView.frame().minX() - kRowEndGap;
    for (ui::Label* label : labels) {
        ui::Rect frame = label->frame();
        frame.size.width = std::max<ui::Float>(0, std::min(end, rowEnd) - frame.minX());
        label->setFrame(frame);
    }
}

}  // namespace browser_cell_looks
