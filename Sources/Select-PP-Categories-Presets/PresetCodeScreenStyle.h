#pragma once

#include "uikit/ViewBuilders.h"

// The tint of the preset-code screens' buttons, shared so that the share and
// load screens look like one feature.
inline const ui::Color kPresetCodeButtonTint = ui::Color::rgba(0.0f, 0.48f, 1.0f);
// The load dialog's panel, dark like the main screen's own panels.
inline const ui::Color kPresetCodePanelColor = ui::Color::rgba(0.1f, 0.1f, 0.11f, 0.95f);
