#pragma once

#include "uikit/AlertView.h"

#include "foundation/Error.h"

#include <memory>
#include <string>
#include <vector>

// The one-button alert every postcard screen shows for an error: the
// error's title, and its reason under it; the delegate, if any, hears its button.
void PCShowErrorAlert(const fnd::Error& error, std::weak_ptr<ui::AlertViewDelegate> delegate = {});
// The reason an error gives under its title; empty when it gives none.
std::string PCErrorFailureReason(const fnd::Error& error);
// The same alert with a title and a message of the screen's own.
void PCShowAlert(const std::string& title, const std::string& message,
                 std::weak_ptr<ui::AlertViewDelegate> delegate = {});

// What a form still needs, as one "Correction(s) Needed" alert: a single
// text as it is, several one per line behind "- ", aligned left.
void PCShowCorrectionsAlert(const std::vector<std::string>& corrections);
