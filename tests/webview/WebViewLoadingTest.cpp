#include "WebViewTestSupport.h"

#include "support/ReferenceImage.h"
#include "support/TestHome.h"

#include "foundation/RunLoop.h"

#include <cstdlib>
#include <fstream>
#include <iterator>

using webview_test::WebViewTest;

namespace {

// Whether the picture has the reference's pixels (false when either is missing).
bool matchesReference(const gfx::ImageRef& picture, const std::string& fixtureName)
{
    std::ifstream in(testing_support::fixturePath(fixtureName), std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    auto reference = gfx::Image::decode(bytes);
    return picture && reference.ok() &&
        picture->bitmap()->pixels(gfx::AlphaInfo::PremultipliedFirst) ==
        reference.value()->bitmap()->pixels(gfx::AlphaInfo::PremultipliedFirst);
}

}  // namespace

class WebViewLoadingTest : public WebViewTest {};

TEST_F(WebViewLoadingTest, APageFromTheServerIsReportedAndDrawnIntoTheLayerAsItsReference)
{
    ASSERT_TRUE(load(pageURL("page1.html")));
    EXPECT_EQ(delegate->calls,
              (std::vector<std::string>{"ask " + pageURL("page1.html") + " other", "start", "finish"}));
    EXPECT_FALSE(view->isLoading());
    ASSERT_TRUE(view->request());
    EXPECT_EQ(view->request()->url()->absoluteString(), pageURL("page1.html"));

    const std::string reference = "webview/first_page.png";
    if (std::getenv("KESTROVA_UPDATE_FIXTURES"))
        fnd::RunLoop::main().runFor(3);  // let the image and fonts settle before the picture is kept
    else
        waitFor([&] { return matchesReference(view->layer().contents(), reference); }, 20);
    ASSERT_TRUE(view->layer().contents());
    EXPECT_EQ(view->layer().contents()->pixelWidth(), 640);
    testing_support::expectMatchesReferenceImage(*view->layer().contents(), reference);

    // The window shows the frame like any view's content.
    const auto frame = view->layer().contents()->bitmap()->pixels(gfx::AlphaInfo::PremultipliedFirst);
    const ui::Point imageCentre = centerOfElement("pic");
    const size_t at = (size_t(imageCentre.y + 8) * 640 + size_t(imageCentre.x + 8)) * 4;
    const uint32_t expected =
        uint32_t(frame[at]) << 24 | uint32_t(frame[at + 1]) << 16 | uint32_t(frame[at + 2]) << 8 | frame[at + 3];
    EXPECT_EQ(driver.pixelAt(ui::Point{imageCentre.x + 8, imageCentre.y + 8}), expected);
}
