#pragma once

#include "uikit/Label.h"
#include "uikit/ProgressView.h"
#include "uikit/View.h"

#include "foundation/Value.h"

#include <cstddef>
#include <memory>
#include <string>

// The inside of the boxes that show a long job's progress (the apply
// overlay, the preset editor's panel): a centred bold title, a progress text
// with a spinning indicator beside it, and a bar, laid out for a box `width`
// points wide.
struct ProgressBoxParts {
    std::shared_ptr<ui::Label> label;
    std::shared_ptr<ui::ProgressView> bar;
};
ProgressBoxParts addProgressBoxContents(ui::View& box, ui::Float width, const std::string& title);

// The progress of a job of `stepCount` steps as one bar from 0 to 1, with
// step `stepIndex` at `percent`: a number, or text holding one, as progress
// notifications carry it (anything else, or a value that is no finite
// number, counts as 0). p percent of step i of n shows as p/100/n + i/n;
// without steps as p/100. Always within 0..1.
float stepProgress(const fnd::Value& percent, size_t stepCount = 0, size_t stepIndex = 0);

// "Completed - N %" with N the whole percent of `fraction`.
std::string completedProgressText(float fraction);
