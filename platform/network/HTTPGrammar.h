#pragma once

#include <string_view>
#include <vector>

namespace net {

// The productions of HTTP/1.1's message syntax that a response's reader
// checks byte by byte (RFC 9110 section 5, RFC 9112 sections 4 and 7).

// A token: one or more of the characters a field name or coding is made of.
bool isHTTPToken(std::string_view text);
// The text of a field value or a reason phrase: space, tab, visible ASCII and
// bytes from 0x80 up. A NUL, CR, LF, DEL or other control byte is none of it.
bool isHTTPFieldText(std::string_view text);
// What may follow a chunk's size on its line: nothing, or extensions
// `;name`, `;name=token` or `;name="quoted"`, white space only around the
// `;` and `=`.
bool isChunkExtension(std::string_view text);
// The elements of a comma-separated list, each without the white space
// around it; empty elements are left out, as a recipient of a list must.
std::vector<std::string_view> listElements(std::string_view list);

}  // namespace net
