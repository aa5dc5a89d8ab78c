#pragma once

// Registers the interface file "ImageAdjusterGamma" with ui::Nib (once): the
// gamma panel's view with its slider, connected to the adjuster that loads it.
void registerImageAdjusterGammaInterface();
