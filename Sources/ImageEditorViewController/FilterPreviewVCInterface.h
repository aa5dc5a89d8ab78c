#pragma once

#include "uikit/Button.h"
#include "uikit/View.h"

#include <memory>
#include <string>

class FilterPreviewVC;

// Registers the interface file "FilterPreviewVC" with ui::Nib (once).
void registerFilterPreviewVCInterface();

// What both preview toolbars share, built into `root` (1024 x 142) and
// connected to the panel: the top bar with the effect's name and category and
// the loading indicator, the bottom bar with the preview views, the two
// sliders, Cancel and Apply.
void buildPreviewToolbarBase(FilterPreviewVC& panel, ui::View& root);

// A titled button of the toolbars, added to `parent`.
std::shared_ptr<ui::Button> addToolbarButton(ui::View& parent, const ui::Rect& frame, const std::string& title);
