#pragma once

#include "uikit/Button.h"

// The three looks of the client's push buttons: white bold titles with a
// faint shadow on a stretched glossy background.
enum class PCButtonLook { Black, Red, Green };

void PCApplyButtonLook(ui::Button& button, PCButtonLook look);
