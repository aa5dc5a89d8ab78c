#pragma once

#include "foundation/URL.h"

#include <string_view>

// Whether a text from the news feed is an http or https URL: the only kind
// the banner fetches or opens, as the feed is remote and must not make the
// editor read local files or start whatever other handler the desktop has.
inline bool isWebURL(std::string_view text)
{
    auto url = fnd::URL::parse(text);
    return url && (url->scheme() == "http" || url->scheme() == "https");
}
