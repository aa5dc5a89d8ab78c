#pragma once

// Registers the interface "ImageEditorViewController" (once; later calls do
// nothing): the editor's view with its toolbars, panels and outlets.
void registerImageEditorInterface();
