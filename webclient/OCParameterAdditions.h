#pragma once

#include "webclient/OCRequestParameter.h"

#include "network/URLRequest.h"

#include "foundation/Value.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// How the OAuth code puts parameters into a request and reads them back:
// the URL query for GET and DELETE, an "application/x-www-form-urlencoded"
// body otherwise, or a "multipart/form-data" body with one attached file.
// The parameters have no storage of their own: reading parses the request,
// writing rewrites it.

// The boundary of every multipart body, unless a value or the file holds
// "--" and this boundary (then the body gets a fresh random one).
inline constexpr std::string_view kOCMultipartBoundary = "-----------------------------------0xCoCoaouTHeBouNDaRy";

// Content-Type begins with "multipart/form-data".
bool isMultipart(const net::URLRequest& request);

// The query's (GET, DELETE) or the form body's parameters, decoded, in
// order; nothing for a multipart request or an absent or empty source. A
// piece without "=" is that name with an empty value.
std::optional<std::vector<OCRequestParameter>> parameters(const net::URLRequest& request);

// Writes the parameters as the query (GET, DELETE; an empty list leaves a
// URL that ends in "?") or as a form body.
void setParameters(net::URLRequest& request, const std::vector<OCRequestParameter>& parameters);

// The body is the text's bytes, and Content-Length their count.
void setHTTPBodyWithString(net::URLRequest& request, std::string_view body);

// Makes the body multipart: the current parameters as fields, then the file.
void attachFileWithName(net::URLRequest& request, std::string_view name, std::string_view fileName,
                        std::string_view contentType, const fnd::Data& data);
