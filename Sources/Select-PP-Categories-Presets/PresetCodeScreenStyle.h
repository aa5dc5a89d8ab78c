#pragma once

#include "uikit/ViewBuilders.h"

// The tint of the preset-code screens' buttons, shared so that the share and
// load screens look like one feature.
inline const ui::Color kPresetCodeButtonTint = ui::Color::rgba(0.0f, 0.48f, 1.0f);
