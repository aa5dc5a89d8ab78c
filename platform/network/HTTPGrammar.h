#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace net {

// The productions of HTTP/1.1's message syntax that a response's reader
// checks byte by byte (RFC 9110 section 5, RFC 9112 sections 4 and 7).

// A decimal digit (DIGIT).
bool isDigit(char c);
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

// What the Content-Length fields of a message say of its body's length (RFC
// 9112 section 6.3). Every element of every field must be the same decimal
// number, so that `5, 5` is 5; a number over 63 bits is none.
struct ContentLength {
    // Nothing when there is no field, or when `fault` is set.
    std::optional<uint64_t> length;
    // Why the fields give no one length (the length is then unknowable);
    // empty when they give one or there is none.
    std::string fault;
};
ContentLength readContentLength(const std::vector<std::string>& fieldValues);

}  // namespace net
