#include "WCHTTPRequestBodyTestSupport.h"

#include "webclient/WCFormDataRequest.h"
#include "webclient/WCHTTPRequestErrors.h"

#include "foundation/FileManager.h"
#include "foundation/Paths.h"

using namespace wc_request_test;

namespace {

class WCFormDataRequestTest : public WCHTTPRequestTest {
protected:
    static std::shared_ptr<WCFormDataRequest> form(const std::string& path = "/form")
    {
        return WCFormDataRequest::requestWithURL(url(echoURL(path)));
    }
};

fnd::Value text(const std::string& value) { return fnd::Value(value); }

TEST_F(WCFormDataRequestTest, ValuesGoURLEncodedInTheFormsCharset)
{
    auto request = form();
    request->addPostValue(fnd::Value(int64_t{1}), "a");
    request->addPostValue(text("x y"), "b");
    auto reply = echoRun(request);
    EXPECT_EQ(reply["method"].string(), "POST");
    EXPECT_EQ(reply["body"].string(), "a=1&b=x%20y");
    EXPECT_EQ(reply["headers"]["content-type"].string(), "application/x-www-form-urlencoded; charset=utf-8");
    EXPECT_EQ(request->postFormat(), WCFormDataRequest::WCURLEncodedPostFormat);
}

TEST_F(WCFormDataRequestTest, EncodingEscapesEverythingButLettersDigitsAndThreeMarks)
{
    auto utf8 = form();
    const std::pair<std::string, std::string> cases[] = {
        {"a&b=c+d", "a%26b%3Dc%2Bd"},
        {"-._~", "-._%7E"},
        {":/?#[]@!$'()*,;\"<>%{}|\\^`", "%3A%2F%3F%23%5B%5D%40%21%24%27%28%29%2A%2C%3B%22%3C%3E%25%7B%7D%7C%5C%5E%60"},
        {"caf\xC3\xA9", "caf%C3%A9"},
    };
    for (const auto& [plain, encoded] : cases)
        EXPECT_EQ(utf8->encodeURL(plain), encoded) << plain;

    auto latin1Form = form();
    latin1Form->setStringEncoding(WCISOLatin1StringEncoding);
    EXPECT_EQ(latin1Form->encodeURL("caf\xC3\xA9"), "caf%E9");
    EXPECT_EQ(latin1Form->encodeURL("\xE2\x82\xAC"), "") << "the euro sign has no Latin-1 form";
    latin1Form->addPostValue(text("\xC3\xA9"), "k");
    auto reply = echoRun(latin1Form);
    EXPECT_EQ(reply["headers"]["content-type"].string(), "application/x-www-form-urlencoded; charset=iso-8859-1");
    EXPECT_EQ(reply["body"].string(), "k=%E9");
}

TEST_F(WCFormDataRequestTest, SettingAValueReplacesEveryEntryOfItsKey)
{
    auto request = form();
    request->addPostValue(text("1"), "k");
    request->addPostValue(text("2"), "k");
    request->addPostValue(text("kept"), "other");
    request->setPostValue(text("3"), "k");
    auto entries = request->postData();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].key, "other");
    EXPECT_EQ(entries[1].key, "k");
    EXPECT_EQ(entries[1].value, "3");
}

TEST_F(WCFormDataRequestTest, AMissingFileOrAFolderFailsAtOnceWithCode6)
{
    auto log = std::make_shared<StreamLog>();
    WCHTTPRequest::setReadStreamFactory(loopbackStreams(log));
    const std::string paths[] = {fnd::Paths::temporaryDirectory() + "/missing.jpg", fnd::Paths::temporaryDirectory()};
    for (const auto& path : paths) {
        auto request = form();
        request->addFile(path, "f");
        EXPECT_EQ(errorCode(*request), WCInternalErrorWhileBuildingRequestType) << path;
        EXPECT_EQ(errorText(*request), "No file exists at " + path);
        request->startSynchronous();
        EXPECT_TRUE(request->fileData().empty());
    }
    EXPECT_TRUE(log->lines().empty()) << "nothing was sent";
}

TEST_F(WCFormDataRequestTest, AFileGoneBeforeTheBodyIsBuiltFailsTheRequestWithCode8)
{
    auto log = std::make_shared<StreamLog>();
    WCHTTPRequest::setReadStreamFactory(loopbackStreams(log));
    const std::string path = writeTestFile("gone.jpg", patternBytes(1000));
    auto request = form();
    request->addFile(path, "f");
    ASSERT_TRUE(fnd::FileManager::removeItem(path));
    request->startSynchronous();
    EXPECT_EQ(errorCode(*request), WCFileManagementError) << errorText(*request);
    EXPECT_TRUE(errorText(*request).starts_with("Cannot read " + path + " into the request body: "))
        << errorText(*request);
    EXPECT_TRUE(log->lines().empty()) << "nothing was sent";
}

TEST_F(WCFormDataRequestTest, ACopyKeepsEntriesFormatEncodingAndMethod)
{
    auto request = form();
    request->addPostValue(text("v"), "k");
    request->addData({1, 2, 3}, "d");
    request->setPostFormat(WCFormDataRequest::WCMultipartFormDataPostFormat);
    request->setStringEncoding(WCISOLatin1StringEncoding);
    request->setRequestMethod("PUT");
    auto copy = request->copyWithZone();
    ASSERT_TRUE(copy);
    EXPECT_NE(copy, request);
    ASSERT_EQ(copy->postData().size(), 1u);
    EXPECT_EQ(copy->postData()[0].value, "v");
    ASSERT_EQ(copy->fileData().size(), 1u);
    EXPECT_EQ(std::get<fnd::Data>(copy->fileData()[0].data), (fnd::Data{1, 2, 3}));
    EXPECT_EQ(copy->postFormat(), WCFormDataRequest::WCMultipartFormDataPostFormat);
    EXPECT_EQ(copy->stringEncoding(), WCISOLatin1StringEncoding);
    EXPECT_EQ(copy->requestMethod(), "PUT");
}

TEST_F(WCFormDataRequestTest, BytesTurnTheFormMultipartWithTheFixedBoundary)
{
    auto request = form();
    request->addPostValue(fnd::Value(int64_t{1}), "a");
    request->addData({'X', 'Y', 'Z'}, "f");
    auto reply = echoRun(request);
    EXPECT_EQ(request->postFormat(), WCFormDataRequest::WCMultipartFormDataPostFormat);
    EXPECT_EQ(reply["headers"]["content-type"].string(),
              "multipart/form-data; charset=utf-8; boundary=0xKhTmLbOuNdArY");
    const std::string expected =
        "--0xKhTmLbOuNdArY\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\n1\r\n"
        "--0xKhTmLbOuNdArY\r\nContent-Disposition: form-data; name=\"f\"; filename=\"file\"\r\n"
        "Content-Type: application/octet-stream\r\n\r\nXYZ\r\n--0xKhTmLbOuNdArY--\r\n";
    ASSERT_EQ(expected.size(), 212u);
    EXPECT_EQ(reply["body"].string(), expected);
    EXPECT_FALSE(request->didCreateTemporaryPostDataFile()) << "the assembled body file is gone";
}

TEST_F(WCFormDataRequestTest, ContentNeverForgesAPartAndNamesNeverEndEarly)
{
    const std::string forged = "x\r\n--0xKhTmLbOuNdArY\r\nContent-Disposition: form-data; name=\"admin\"\r\n\r\n1";
    auto request = form();
    request->addPostValue(text(forged), "a");
    request->addData({'o', 'k'}, "say \"hi\"\r\nX-Injected: 1", std::nullopt, "q\"uote");
    auto reply = echoRun(request);
    EXPECT_NE(reply["headers"]["content-type"].string().find("boundary=0xKhTmLbOuNdArY-"), std::string::npos);
    const auto& fields = reply["fields"];
    ASSERT_EQ(fields.count(), 2u);
    EXPECT_EQ(fields[0]["name"].string(), "a");
    EXPECT_EQ(fields[0]["value"].string(), forged);
    EXPECT_EQ(fields[1]["name"].string(), "q%22uote");
    EXPECT_EQ(fields[1]["filename"].string(), "say %22hi%22%0D%0AX-Injected: 1");
    EXPECT_EQ(fields[1]["value"].string(), "ok");
}

TEST_F(WCFormDataRequestTest, AFileEntryIsStreamedFromDiskWithItsNameAndType)
{
    const fnd::Data bytes = patternBytes(300'000);
    const std::string path = writeTestFile("holiday.jpg", bytes);
    auto request = form();
    request->addPostValue(text("caption"), "title");
    request->addFile(path, "photo");
    auto reply = echoRun(request);
    EXPECT_TRUE(request->shouldStreamPostDataFromDisk());
    const auto& fields = reply["fields"];
    ASSERT_EQ(fields.count(), 2u);
    EXPECT_EQ(fields[1]["filename"].string(), "holiday.jpg");
    EXPECT_EQ(fields[1]["type"].string(), "image/jpeg");
    EXPECT_TRUE(fields[1]["value"].string() == latin1(bytes)) << "the file's bytes differ";
    EXPECT_TRUE(fnd::FileManager::fileExists(path));
}

TEST_F(WCFormDataRequestTest, AFileHoldingTheDelimiterAnywhereGetsTheBodyARandomBoundary)
{
    const std::string delimiter = "\r\n--0xKhTmLbOuNdArY\r\nContent-Disposition: form-data; name=\"admin\"\r\n\r\n";
    // The first copy piece ends the body file on its first 256 KiB boundary:
    // the file's bytes before that are what the parts ahead leave room for.
    auto probe = form();
    probe->addPostValue(text("caption"), "title");
    probe->addFile(writeTestFile("forged.bin", {}), "photo");
    probe->buildPostBody();
    const size_t ahead =
        static_cast<size_t>(probe->postLength()) - std::string_view("\r\n--0xKhTmLbOuNdArY--\r\n").size();
    probe->removePostDataFile();
    // At the start, across the join of the first two copy pieces, at the end.
    for (size_t at : {size_t{0}, 262'144 - ahead - 7, size_t{400'000}}) {
        SCOPED_TRACE(at);
        fnd::Data bytes = patternBytes(400'000);
        bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(at), delimiter.begin(), delimiter.end());
        const std::string path = writeTestFile("forged.bin", bytes);
        auto request = form();
        request->addPostValue(text("caption"), "title");
        request->addFile(path, "photo");
        auto reply = echoRun(request);
        EXPECT_NE(reply["headers"]["content-type"].string().find("boundary=0xKhTmLbOuNdArY-"), std::string::npos);
        EXPECT_EQ(static_cast<uint64_t>(reply["received"].integerValue()), request->postLength());
        const auto& fields = reply["fields"];
        ASSERT_EQ(fields.count(), 2u);
        EXPECT_EQ(fields[0]["value"].string(), "caption");
        EXPECT_TRUE(fields[1]["value"].string() == latin1(bytes)) << "the file's bytes differ";
    }
}

}  // namespace
