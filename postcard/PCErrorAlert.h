#pragma once

#include "uikit/AlertView.h"

#include "foundation/Error.h"

#include <memory>

// The one-button alert every postcard screen shows for an error: the
// error's title, and its reason under it; the delegate, if any, hears its button.
void PCShowErrorAlert(const fnd::Error& error, std::weak_ptr<ui::AlertViewDelegate> delegate = {});
