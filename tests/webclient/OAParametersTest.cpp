#include "webclient/OCParameterAdditions.h"

#include "network/URLRequest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace oa_parameters_test {

net::URLRequest requestFor(const std::string& url, const std::string& method)
{
    net::URLRequest request(*fnd::URL::parse(url));
    request.setHTTPMethod(method);
    return request;
}

std::string bodyText(const net::URLRequest& request)
{
    return std::string(request.HTTPBody().begin(), request.HTTPBody().end());
}

std::vector<OCRequestParameter> photoFields()
{
    return {OCRequestParameter("type", "photo"), OCRequestParameter("caption", "x y")};
}

const std::string kBoundary(kOCMultipartBoundary);

// A multipart body of one file and no fields.
std::string fileOnlyBody(const std::string& name, const std::string& fileName, const std::string& type,
                         const std::string& content)
{
    return "--" + kBoundary + "\r\nContent-Disposition: form-data; name=\"" + name + "\"; filename=\"" + fileName +
        "\"\r\nContent-Type: " + type + "\r\n\r\n" + content + "\r\n--" + kBoundary + "--";
}

TEST(OAParameters, RecordEncodesOnlyTheValue)
{
    const auto parameter = OCRequestParameter::requestParameter("a b", "c d&é");
    EXPECT_EQ(parameter.URLEncodedName(), "a b");
    EXPECT_EQ(parameter.URLEncodedNameValuePair(), "a b=c%20d%26%C3%A9");
    EXPECT_EQ(parameter, OCRequestParameter("a b", "c d&é"));
    EXPECT_FALSE(parameter.isEqualToRequestParameter(OCRequestParameter("a b", "c")));
}

TEST(OAParameters, NoSourceMeansNoParameters)
{
    EXPECT_EQ(parameters(requestFor("http://a.test/x", "GET")), std::nullopt);
    EXPECT_EQ(parameters(requestFor("http://a.test/x?", "DELETE")), std::nullopt);
    EXPECT_EQ(parameters(requestFor("http://a.test/x?q=1", "POST")), std::nullopt);  // a POST reads its body
}

TEST(OAParameters, WritingThenReadingGivesThemBackThroughQueryOrBody)
{
    const std::vector<OCRequestParameter> written = {
        OCRequestParameter("amp", "c&d"), OCRequestParameter("eq", "c=d"), OCRequestParameter("space", "x y"),
        OCRequestParameter("letters", "éü+"), OCRequestParameter("empty", "")};
    for (const char* method : {"GET", "DELETE", "POST", "PUT"}) {
        SCOPED_TRACE(method);
        auto request = requestFor("http://a.test/x?old=1", method);
        setParameters(request, written);
        EXPECT_EQ(parameters(request), written);
        if (std::string(method) == "POST" || std::string(method) == "PUT") {
            EXPECT_EQ(request.valueForHTTPHeaderField("Content-Type"), "application/x-www-form-urlencoded");
            EXPECT_EQ(request.valueForHTTPHeaderField("Content-Length"), std::to_string(request.HTTPBody().size()));
            EXPECT_EQ(request.url()->query(), "old=1");
        } else {
            EXPECT_TRUE(request.HTTPBody().empty());
        }
    }
    auto emptied = requestFor("http://a.test/x?old=1", "GET");
    setParameters(emptied, {});
    EXPECT_EQ(emptied.url()->absoluteString(), "http://a.test/x?");
}

TEST(OAParameters, OddQueryAndFormPiecesAreReadWithoutLoss)
{
    struct Case {
        std::string source;
        std::vector<OCRequestParameter> expected;
    };
    const Case cases[] = {
        {"flag", {OCRequestParameter("flag", "")}},
        {"a=1&flag&b=", {OCRequestParameter("a", "1"), OCRequestParameter("flag", ""), OCRequestParameter("b", "")}},
        {"bad=%E9&ok=%41", {OCRequestParameter("bad", "%E9"), OCRequestParameter("ok", "A")}},
        {"p=a+b", {OCRequestParameter("p", "a+b")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        EXPECT_EQ(parameters(requestFor("http://a.test/x?" + c.source, "GET")), c.expected);
        auto post = requestFor("http://a.test/x", "POST");
        setHTTPBodyWithString(post, c.source);
        EXPECT_EQ(parameters(post), c.expected);
    }
}

TEST(OAParameters, MultipartBodyIsExactlyTheFieldsThenTheFile)
{
    auto request = requestFor("http://a.test/post", "POST");
    setParameters(request, photoFields());
    attachFileWithName(request, "data", "photo.jpg", "image/jpeg", fnd::Data{'J', 'P', 'E', 'G'});

    const std::string expected = "--" + kBoundary +
        "\r\nContent-Disposition: form-data; name=\"type\"\r\n\r\nphoto\r\n"
        "--" +
        kBoundary +
        "\r\nContent-Disposition: form-data; name=\"caption\"\r\n\r\nx y\r\n"
        "--" +
        kBoundary +
        "\r\nContent-Disposition: form-data; name=\"data\"; filename=\"photo.jpg\"\r\n"
        "Content-Type: image/jpeg\r\n\r\nJPEG\r\n--" +
        kBoundary + "--";
    EXPECT_EQ(expected.size(), 446u);
    EXPECT_EQ(bodyText(request), expected);
    EXPECT_EQ(request.valueForHTTPHeaderField("Content-Length"), "446");
    EXPECT_EQ(request.valueForHTTPHeaderField("content-type"), "multipart/form-data; boundary=" + kBoundary);
    EXPECT_TRUE(isMultipart(request));
    EXPECT_EQ(parameters(request), std::nullopt);

    // A second file replaces the body: the fields can no longer be read.
    attachFileWithName(request, "other", "b.png", "image/png", fnd::Data{'P'});
    EXPECT_EQ(bodyText(request), fileOnlyBody("other", "b.png", "image/png", "P"));

    // Without parameters: the file part and the closing line only.
    auto bare = requestFor("http://a.test/post", "POST");
    attachFileWithName(bare, "data", "photo.jpg", "image/jpeg", fnd::Data{'J'});
    EXPECT_EQ(bodyText(bare), fileOnlyBody("data", "photo.jpg", "image/jpeg", "J"));
}

TEST(OAParameters, NamesAndContentCannotForgeParts)
{
    // Quotes and line ends in names and file names are escaped.
    auto named = requestFor("http://a.test/post", "POST");
    setParameters(named, {OCRequestParameter("a\"b\r\nX-Injected: 1", "v")});
    attachFileWithName(named, "d\"", "e\"\r\n.jpg", "image/jpeg", fnd::Data{'J'});
    const std::string namedBody = bodyText(named);
    EXPECT_NE(namedBody.find("name=\"a%22b%0D%0AX-Injected: 1\""), std::string::npos) << namedBody;
    EXPECT_NE(namedBody.find("name=\"d%22\"; filename=\"e%22%0D%0A.jpg\""), std::string::npos) << namedBody;
    EXPECT_EQ(named.valueForHTTPHeaderField("Content-Type"), "multipart/form-data; boundary=" + kBoundary);

    // A value or a file holding the delimiter gets a body of another boundary.
    const std::string forged = "x\r\n--" + kBoundary + "\r\nContent-Disposition: form-data; name=\"evil\"\r\n\r\n1";
    for (bool inFile : {false, true}) {
        SCOPED_TRACE(inFile ? "file" : "value");
        auto request = requestFor("http://a.test/post", "POST");
        setParameters(request, {OCRequestParameter("caption", inFile ? "plain" : forged)});
        attachFileWithName(request, "data", "p.jpg", "image/jpeg",
                           inFile ? fnd::Data(forged.begin(), forged.end()) : fnd::Data{'J'});
        const std::string type = *request.valueForHTTPHeaderField("Content-Type");
        const std::string boundary = type.substr(type.find("boundary=") + 9);
        EXPECT_NE(boundary, kBoundary);
        const std::string body = bodyText(request);
        size_t delimiters = 0;
        for (size_t at = body.find("--" + boundary); at != std::string::npos; at = body.find("--" + boundary, at + 1))
            ++delimiters;
        EXPECT_EQ(delimiters, 3u) << body;  // caption, file, closing line
        EXPECT_NE(body.find(forged), std::string::npos);
    }
}

}  // namespace oa_parameters_test
