#pragma once

#include "foundation/Error.h"

#include <string>

// The one-button alert every postcard screen shows for an error: the
// error's title, and its reason under it.
void PCShowErrorAlert(const fnd::Error& error);
// The same alert with a title and a message of the screen's own.
void PCShowAlert(const std::string& title, const std::string& message);
