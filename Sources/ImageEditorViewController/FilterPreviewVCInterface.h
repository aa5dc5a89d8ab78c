#pragma once

#include "uikit/Button.h"
#include "uikit/Nib.h"
#include "uikit/View.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

class FilterPreviewVC;

// Registers the interface file "FilterPreviewVC" with ui::Nib (once).
void registerFilterPreviewVCInterface();

// What both preview toolbars share, built into `root` (1024 x 142) and
// connected to the panel: the top bar with the effect's name and category and
// the loading indicator, the bottom bar with the preview views, the two
// sliders, Cancel and Apply.
void buildPreviewToolbarBase(FilterPreviewVC& panel, ui::View& root);

// Registers a preview toolbar's interface file under `name`: a 1024 x 142
// view with the shared base, then the panel's own controls.
template <class Panel>
void registerPreviewToolbarInterface(std::string_view name, void (*buildOwnControls)(Panel&))
{
    ui::Nib::registerBuilder(std::string(name), [buildOwnControls](ui::Responder* owner) {
        auto root = std::make_shared<ui::View>(ui::Rect(0, 0, 1024, 142));
        root->setBackgroundColor(ui::Color::clear());
        if (auto* panel = dynamic_cast<Panel*>(owner)) {
            buildPreviewToolbarBase(*panel, *root);
            buildOwnControls(*panel);
            panel->setView(root);
        }
        return std::vector<std::shared_ptr<ui::Responder>>{root};
    });
}

// A titled button of the toolbars, added to `parent`.
std::shared_ptr<ui::Button> addToolbarButton(ui::View& parent, const ui::Rect& frame, const std::string& title);
