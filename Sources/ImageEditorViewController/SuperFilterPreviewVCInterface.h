#pragma once

// Registers the interface file "SuperFilterPreviewVC" with ui::Nib (once).
void registerSuperFilterPreviewVCInterface();
