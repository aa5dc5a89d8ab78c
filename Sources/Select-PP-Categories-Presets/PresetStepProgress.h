#pragma once

#include "foundation/Value.h"

#include <cstddef>
#include <string>

// The progress of a preset rendered step by step, as one bar from 0 to 1
// over all its steps. `percent` is what a progress notification carries: a
// number, or text holding one (anything else, or a value that is no finite
// number, counts as 0). With n steps and step i running, p percent of that
// step shows as p/100/n + i/n; with no steps, as p/100. Always within 0..1.
float presetStepProgress(const fnd::Value& percent, size_t stepCount, size_t stepIndex);

// "Completed - N %" with N the whole percent of `fraction`.
std::string presetProgressText(float fraction);
