#include "webclient/OCParameterAdditions.h"

#include "webclient/MultipartText.h"
#include "webclient/OCURLEncodingAdditions.h"

#include "foundation/StringUtils.h"
#include "foundation/UUID.h"

#include <algorithm>

namespace {

constexpr std::string_view kOCFormURLEncodedType = "application/x-www-form-urlencoded";
constexpr std::string_view kOCMultipartFormType = "multipart/form-data";

bool parametersTravelInQuery(const net::URLRequest& request)
{
    return request.HTTPMethod() == "GET" || request.HTTPMethod() == "DELETE";
}

// A piece's name or value with its escapes replaced; a piece whose escapes
// do not decode is kept as it was sent rather than dropped.
std::string decodedParameterPiece(std::string_view text) { return decodedURLString(text).value_or(std::string(text)); }

// The fixed boundary, unless some content holds its delimiter line: then
// that content would split the body into parts of its own, so a random one
// that nothing holds is used instead.
std::string multipartBoundaryFor(const std::vector<OCRequestParameter>& fields, const fnd::Data& file)
{
    const std::string_view fileBytes(reinterpret_cast<const char*>(file.data()), file.size());
    auto usable = [&](const std::string& boundary) {
        return !holdsMultipartDelimiter(fileBytes, boundary) &&
            std::none_of(fields.begin(), fields.end(),
                         [&](const OCRequestParameter& p) { return holdsMultipartDelimiter(p.value(), boundary); });
    };
    std::string boundary(kOCMultipartBoundary);
    while (!usable(boundary))
        boundary = std::string(35, '-') + fnd::newUUIDString();
    return boundary;
}

void appendToBody(fnd::Data& body, std::string_view text) { body.insert(body.end(), text.begin(), text.end()); }

}  // namespace

bool isMultipart(const net::URLRequest& request)
{
    auto type = request.valueForHTTPHeaderField("Content-Type");
    return type && fnd::hasPrefix(*type, kOCMultipartFormType);
}

std::optional<std::vector<OCRequestParameter>> parameters(const net::URLRequest& request)
{
    if (isMultipart(request))
        return std::nullopt;
    std::string source;
    if (parametersTravelInQuery(request)) {
        if (request.url() && request.url()->query())
            source = *request.url()->query();
    } else {
        source.assign(request.HTTPBody().begin(), request.HTTPBody().end());
    }
    if (source.empty())
        return std::nullopt;

    std::vector<OCRequestParameter> result;
    for (const std::string& piece : fnd::componentsSeparatedByString(source, "&")) {
        const size_t equals = piece.find('=');
        const std::string_view text(piece);
        if (equals == std::string::npos) {
            result.emplace_back(decodedParameterPiece(text), std::string());
            continue;
        }
        // A further "=" belongs to neither: the value is what lies between.
        const std::string_view rest = text.substr(equals + 1);
        result.emplace_back(decodedParameterPiece(text.substr(0, equals)),
                            decodedParameterPiece(rest.substr(0, rest.find('='))));
    }
    return result;
}

void setParameters(net::URLRequest& request, const std::vector<OCRequestParameter>& parameters)
{
    std::vector<std::string> pairs;
    pairs.reserve(parameters.size());
    for (const OCRequestParameter& parameter : parameters)
        pairs.push_back(parameter.URLEncodedNameValuePair());
    const std::string joined = fnd::componentsJoinedByString(pairs, "&");

    if (parametersTravelInQuery(request)) {
        const std::string base = request.url() ? URLStringWithoutQuery(request.url()->absoluteString()) : std::string();
        request.setURL(fnd::URL::parse(base + "?" + joined));
        return;
    }
    setHTTPBodyWithString(request, joined);
    request.setValueForHTTPHeaderField(std::string(kOCFormURLEncodedType), "Content-Type");
}

void setHTTPBodyWithString(net::URLRequest& request, std::string_view body)
{
    // Percent-encoded text is ASCII; anything else is replaced, as an ASCII
    // conversion that allows loss would.
    fnd::Data bytes;
    bytes.reserve(body.size());
    for (char c : body)
        bytes.push_back(static_cast<uint8_t>(c) < 0x80 ? static_cast<uint8_t>(c) : '?');
    request.setValueForHTTPHeaderField(std::to_string(bytes.size()), "Content-Length");
    request.setHTTPBody(std::move(bytes));
}

void attachFileWithName(net::URLRequest& request, std::string_view name, std::string_view fileName,
                        std::string_view contentType, const fnd::Data& data)
{
    const std::vector<OCRequestParameter> fields = parameters(request).value_or(std::vector<OCRequestParameter>{});
    const std::string boundary = multipartBoundaryFor(fields, data);
    request.setValueForHTTPHeaderField(std::string(kOCMultipartFormType) + "; boundary=" + boundary, "Content-type");

    fnd::Data body;
    for (const OCRequestParameter& field : fields) {
        appendToBody(body, "--" + boundary + "\r\n");
        appendToBody(
            body, "Content-Disposition: form-data; name=\"" + escapedMultipartHeaderText(field.name()) + "\"\r\n\r\n");
        appendToBody(body, field.value());
        appendToBody(body, "\r\n");
    }
    appendToBody(body, "--" + boundary + "\r\n");
    appendToBody(body,
                 "Content-Disposition: form-data; name=\"" + escapedMultipartHeaderText(name) + "\"; filename=\"" +
                     escapedMultipartHeaderText(fileName) + "\"\r\n");
    appendToBody(body, "Content-Type: " + escapedMultipartHeaderText(contentType) + "\r\n\r\n");
    body.insert(body.end(), data.begin(), data.end());
    appendToBody(body, "\r\n--" + boundary + "--");

    request.setValueForHTTPHeaderField(std::to_string(body.size()), "Content-Length");
    request.setHTTPBody(std::move(body));
}
