#pragma once

#include "uikit/Types.h"

#include <memory>

class KestrovaAppDelegate;

// The top toolbar's Open button, which the photo library's and the Documents
// folder's popovers point at.
inline const ui::Rect kOpenButtonFrame{58, 0, 44, 55};

// The application's main interface: the delegate, its window and the main
// screen's controller, made together before launch (no code elsewhere
// creates them), and the main screen's views.

// Registers "KestrovaViewController" and the interfaces of the screens the
// main screen opens. Safe to call more than once.
void registerKestrovaInterfaces();

// The delegate with its window and the main screen's controller set; the
// controller becomes the window's root when the launch shows the window.
// Registers the interfaces first.
std::shared_ptr<KestrovaAppDelegate> loadMainWindow();
