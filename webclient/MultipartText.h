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

// Looks for the delimiter line of `boundary` in bytes that come piece by
// piece (a file being copied), a delimiter split between two pieces included.
class MultipartDelimiterScanner {
public:
    explicit MultipartDelimiterScanner(std::string_view boundary);
    // Whether the delimiter has turned up so far, in this piece or before.
    bool scan(std::string_view piece);

private:
    std::string delimiter_;
    std::string tail_;  // the end of what came before, one byte short of a delimiter
    bool found_ = false;
};
