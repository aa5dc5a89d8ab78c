#include "Select-PP-Categories-Presets/PresetStepProgress.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

float presetStepProgress(const fnd::Value& percent, size_t stepCount, size_t stepIndex)
{
    double value = 0;
    if (percent.isString())
        value = std::strtod(percent.string().c_str(), nullptr);
    else if (percent.isNumber())
        value = percent.doubleValue();
    if (!std::isfinite(value))
        value = 0;
    double fraction = std::clamp(value / 100, 0.0, 1.0);
    if (stepCount > 0)
        fraction = fraction / double(stepCount) + double(stepIndex) / double(stepCount);
    return float(std::clamp(fraction, 0.0, 1.0));
}

std::string presetProgressText(float fraction)
{
    char text[32];
    std::snprintf(text, sizeof text, "Completed - %i %%", int(fraction * 100));
    return text;
}
