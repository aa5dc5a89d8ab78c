#pragma once

#include "facebook/core/FCGraphObject.h"

#include <vector>

// The elements of a list reply's "data" the picker can use: objects with a
// string "id", in the service's order. Anything else the service sends there
// (no "data", a "data" that is no array, null or numbers among the elements)
// is left out, so that one bad element costs only itself.
std::vector<FCGraphObject> VTGraphReplyElements(const FCGraphValue& reply);
