#include "webclient/MultipartText.h"

#include <algorithm>

std::string escapedMultipartHeaderText(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == '"')
            out += "%22";
        else if (c == '\r')
            out += "%0D";
        else if (c == '\n')
            out += "%0A";
        else
            out += c;
    }
    return out;
}

bool holdsMultipartDelimiter(std::string_view bytes, std::string_view boundary)
{
    const std::string delimiter = "--" + std::string(boundary);
    return bytes.find(delimiter) != std::string_view::npos;
}

MultipartDelimiterScanner::MultipartDelimiterScanner(std::string_view boundary)
    : delimiter_("--" + std::string(boundary))
{
}

bool MultipartDelimiterScanner::scan(std::string_view piece)
{
    if (found_ || piece.empty())
        return found_;
    const size_t overlap = delimiter_.size() - 1;
    // Where the pieces meet: the tail before and the start of this piece,
    // without copying the piece itself.
    std::string joint = tail_;
    joint.append(piece.substr(0, overlap));
    found_ = joint.find(delimiter_) != std::string::npos || piece.find(delimiter_) != std::string_view::npos;
    if (piece.size() >= overlap)
        tail_.assign(piece.substr(piece.size() - overlap));
    else
        tail_ = joint.substr(joint.size() - std::min(overlap, joint.size()));
    return found_;
}
