#pragma once

#include <string>
#include <string_view>

// What every multipart body of the web clients guards against: content that
// would end a part's name early or forge a part of its own.

// Names and file names sit between double quotes in a part's header: a
// quote, CR or LF there would end the name or start a header (or a part) of
// the sender's choosing, so they are escaped as a browser escapes them.
std::string escapedMultipartHeaderText(std::string_view text);

// Whether `bytes` hold the delimiter line of `boundary` ("--" and the boundary).
bool holdsMultipartDelimiter(std::string_view bytes, std::string_view boundary);

// Whether the file at `path` holds it; read in pieces, never whole. A file
// that cannot be read holds nothing (its copy into the body reports that).
bool fileHoldsMultipartDelimiter(const std::string& path, std::string_view boundary);
