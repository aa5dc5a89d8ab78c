#pragma once

#include "services/PrintInteractionController.h"

#include "graphics/Image.h"

#include "foundation/Error.h"

#include <string>

// The print job's name: the program's name and "printing".
std::string imagePrintJobName();

// Readies the print controller for one image: a general, one-sided job named
// imagePrintJobName(), with the page range shown.
void prepareImagePrint(svc::PrintInteractionController& printer, gfx::ImageRef image);

// A print job that failed: logged with the error's domain and code, and told
// the user ("Printing failed." and the reason), so that it never looks as if
// it had printed.
void reportPrintFailure(const fnd::Error& error);
