#include "Controls/ProgressBox.h"

#include "uikit/ActivityIndicatorView.h"
#include "uikit/ViewBuilders.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

ProgressBoxParts addProgressBoxContents(ui::View& box, ui::Float width, const std::string& title)
{
    auto heading = ui::makeLabel(ui::Rect(9, 16, width - 18, 20), title, ui::Font::named("Helvetica-Bold", 18),
                                 ui::Color::white(), ui::TextAlignment::Center);
    heading->setBaselineAdjustment(ui::BaselineAdjustment::AlignCenters);
    box.addSubview(heading);

    ProgressBoxParts parts;
    parts.label = ui::makeLabel(ui::Rect(9, 56, width - 50, 20), "Completed 10%", ui::Font::named("Helvetica", 14),
                                ui::Color::white());
    box.addSubview(parts.label);

    auto spinner = std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorViewStyle::White);
    ui::Rect spinnerFrame = spinner->frame();
    spinnerFrame.origin = ui::Point{width - 14 - spinnerFrame.size.width, 56};
    spinner->setFrame(spinnerFrame);
    spinner->startAnimating();
    box.addSubview(spinner);

    parts.bar = std::make_shared<ui::ProgressView>(ui::Rect(9, 88, width - 24, 25));
    box.addSubview(parts.bar);
    return parts;
}

float stepProgress(const fnd::Value& percent, size_t stepCount, size_t stepIndex)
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

std::string completedProgressText(float fraction)
{
    char text[32];
    // Whole percent as shown, not one less where the float falls a hair short (0.29f).
    std::snprintf(text, sizeof text, "Completed - %i %%", int(std::floor(double(fraction) * 100 + 1e-3)));
    return text;
}
