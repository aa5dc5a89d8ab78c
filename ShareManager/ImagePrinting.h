#pragma once

#include "services/PrintInteractionController.h"

#include "graphics/Image.h"

#include "foundation/Error.h"

#include <optional>
#include <string>

// The print job's name: the program's name and "printing".
std::string imagePrintJobName();

// Readies the print controller for one image: a general, one-sided job named
// imagePrintJobName(), with the page range shown.
void prepareImagePrint(svc::PrintInteractionController& printer, gfx::ImageRef image);

// Tells the user how a print presentation ended, as its completion handler
// reports it: a job the printer took is told ("Sent to <printer>"); a job
// that failed is logged with the error's domain and code and told ("Printing
// failed." and the reason), so that it never looks as if it had printed; the
// panel closed without a job says nothing. Answers whether nothing failed.
bool reportPrintOutcome(const svc::PrintInteractionController& printer, bool completed,
                        const std::optional<fnd::Error>& error);
