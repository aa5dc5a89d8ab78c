#pragma once

#include "foundation/Error.h"

// The one-button alert every postcard screen shows for an error: the
// error's title, and its reason under it.
void PCShowErrorAlert(const fnd::Error& error);
