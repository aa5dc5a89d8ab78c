#pragma once

#include "foundation/Error.h"

#include <string>
#include <vector>

// The one-button alert every postcard screen shows for an error: the
// error's title, and its reason under it.
void PCShowErrorAlert(const fnd::Error& error);
// The same alert with a title and a message of the screen's own.
void PCShowAlert(const std::string& title, const std::string& message);

// The reason an error gives under its title; empty when it gives none.
std::string PCErrorFailureReason(const fnd::Error& error);

// What a form still needs, as one "Correction(s) Needed" alert: a single
// text as it is, several one per line behind "- ", aligned left.
void PCShowCorrectionsAlert(const std::vector<std::string>& corrections);
