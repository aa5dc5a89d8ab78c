#pragma once

#include "foundation/Date.h"

#include <string>
#include <string_view>

namespace svc {

// Text transformations of a mail message's header and body.

// One line: every run of CR and LF (and any other control character) becomes
// one space, so that a header value can never start another header.
std::string foldToOneLine(std::string_view text);

// A header value as it may travel: unchanged when it is printable ASCII,
// otherwise RFC 2047 encoded words ("=?UTF-8?B?...?=") of at most 75
// characters each, split between whole UTF-8 characters, joined by spaces on
// the one line (a reader drops the spaces between encoded words).
std::string encodeHeaderValue(std::string_view utf8);

// The readable text of an HTML body: tags dropped, line breaks for <br>,
// paragraphs, headings, list items and block ends, a link written as its
// text followed by its address in parentheses, and the common entities
// decoded. For the text/plain alternative and for showing an HTML body.
std::string plainTextFromHTML(std::string_view html);

// The RFC 5322 date of a message header in UTC ("Sun, 13 Dec 2026 07:21:09 +0000").
std::string mailDate(fnd::Date date);

}  // namespace svc
