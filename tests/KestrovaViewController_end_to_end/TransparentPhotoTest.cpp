// A photo with transparency is laid on white once, where it enters the
// editor: the screen shows it so, and an apply, an undo and every local
// destination (which mostly write JPEG, without alpha; the printer gets a
// PDF) keep exactly those pixels, never a black the user was not shown.

#include "HandOffScreenTest.h"

#include "FileListWPreview/FileListViewController.h"
#include "OptionsViewController/OptionsKeys.h"

#include "services/Pasteboard.h"

#include "ShareManager/ShareTestDesktop.h"
#include "support/SettingsFile.h"
#include "support/TestHome.h"
#include "support/loopback/MailAndPrintServers.h"

#include "webclient/WCHTTPRequestCodecs.h"

#include "graphics/ImageCodec.h"

#include "foundation/Paths.h"

#include <filesystem>
#include <optional>
#include <string>
#include <utility>

namespace {

using kestrova_test::HandOffScreenTest;

// Large enough for every destination (Instagram takes no side below 612).
constexpr int kClearPhotoWidth = 800, kClearPhotoHeight = 640;
const std::string kClearPhotoFile = "clear.png";

// Flat regions, so that JPEG keeps them: the left half clear, the top right
// green at half cover, the bottom right opaque blue.
gfx::BitmapRef transparentPicture()
{
    std::vector<uint8_t> pixels;
    for (int y = 0; y < kClearPhotoHeight; ++y)
        for (int x = 0; x < kClearPhotoWidth; ++x) {
            if (x < kClearPhotoWidth / 2)
                pixels.insert(pixels.end(), {0, 0, 0, 0});
            else if (y < kClearPhotoHeight / 2)
                pixels.insert(pixels.end(), {0, 128, 0, 128});
            else
                pixels.insert(pixels.end(), {0, 0, 255, 255});
        }
    return gfx::Bitmap::create(kClearPhotoWidth, kClearPhotoHeight, gfx::AlphaInfo::PremultipliedLast,
                               std::move(pixels))
        .value();
}

// R, G, B of a pixel.
std::array<int, 3> rgbAt(const gfx::Bitmap& bitmap, int x, int y)
{
    const auto pixels = bitmap.pixels(gfx::AlphaInfo::PremultipliedLast);
    const size_t i = (size_t(y) * size_t(bitmap.width()) + size_t(x)) * 4;
    return {pixels[i], pixels[i + 1], pixels[i + 2]};
}

// The largest mean difference per channel, over the three regions (their
// edges left out, where JPEG blurs), of two pictures of one size.
double regionDifference(const gfx::Bitmap& a, const gfx::Bitmap& b)
{
    if (a.width() != b.width() || a.height() != b.height())
        return 255;
    const gfx::Rect regions[] = {
        {8, 8, kClearPhotoWidth / 2 - 16, kClearPhotoHeight - 16},
        {kClearPhotoWidth / 2 + 8, 8, kClearPhotoWidth / 2 - 16, kClearPhotoHeight / 2 - 16},
        {kClearPhotoWidth / 2 + 8, kClearPhotoHeight / 2 + 8, kClearPhotoWidth / 2 - 16, kClearPhotoHeight / 2 - 16}};
    const auto pa = a.pixels(gfx::AlphaInfo::PremultipliedLast), pb = b.pixels(gfx::AlphaInfo::PremultipliedLast);
    double worst = 0;
    for (const gfx::Rect& r : regions) {
        double sum = 0;
        size_t n = 0;
        for (int y = int(r.minY()); y < int(r.maxY()); ++y)
            for (int x = int(r.minX()); x < int(r.maxX()); ++x)
                for (size_t c = 0; c < 3; ++c, ++n) {
                    const size_t i = (size_t(y) * size_t(a.width()) + size_t(x)) * 4 + c;
                    sum += std::abs(int(pa[i]) - int(pb[i]));
                }
        worst = std::max(worst, sum / double(n));
    }
    return worst;
}

// The number after the first `name` in `text` (a PDF dictionary's entry) and
// where it ends, or -1.
std::pair<long, size_t> pdfNumberAfter(const std::string& text, const std::string& name)
{
    size_t at = text.find(name);
    if (at == std::string::npos)
        return {-1, at};
    at = text.find_first_not_of(" \r\n", at + name.size());
    const size_t end = at == std::string::npos ? at : text.find_first_not_of("0123456789", at);
    if (at == std::string::npos || end == at)
        return {-1, std::string::npos};
    return {std::stol(text.substr(at, end - at)), end};
}

// The picture a one-page PDF of the print path carries: its image object's
// Flate-compressed RGB pixels, or nothing when the PDF holds no such image
// or the image has a soft mask (transparency the paper would show through).
std::optional<gfx::BitmapRef> printedPicture(const fnd::Data& pdf)
{
    const std::string text(pdf.begin(), pdf.end());
    const size_t subtype = text.find("/Subtype /Image");
    const size_t open = subtype == std::string::npos ? subtype : text.rfind("<<", subtype);
    const size_t close = subtype == std::string::npos ? subtype : text.find(">>", subtype);
    const size_t stream = close == std::string::npos ? close : text.find("stream\n", close);
    if (open == std::string::npos || stream == std::string::npos)
        return std::nullopt;
    const std::string dictionary = text.substr(open, close - open);
    const long width = pdfNumberAfter(dictionary, "/Width").first;
    const long height = pdfNumberAfter(dictionary, "/Height").first;
    if (dictionary.find("/SMask") != std::string::npos || dictionary.find("/DeviceRGB") == std::string::npos ||
        dictionary.find("/FlateDecode") == std::string::npos || width <= 0 || height <= 0)
        return std::nullopt;
    // The stream's length stands in the dictionary or, as Cairo writes it, in
    // an object of its own ("/Length 7 0 R" and "7 0 obj 14 endobj").
    auto [bytes, end] = pdfNumberAfter(dictionary, "/Length");
    if (bytes > 0 && dictionary.compare(end, 4, " 0 R") == 0)
        bytes = pdfNumberAfter(text, "\n" + std::to_string(bytes) + " 0 obj").first;
    const size_t start = stream + 7;
    if (bytes <= 0 || start + size_t(bytes) > pdf.size())
        return std::nullopt;
    const auto rgb = WCHTTPRequestCodecs::uncompressZippedData(
        fnd::Data(pdf.begin() + long(start), pdf.begin() + long(start) + bytes));
    if (!rgb || rgb->size() != size_t(width) * size_t(height) * 3)
        return std::nullopt;
    std::vector<uint8_t> pixels;
    pixels.reserve(rgb->size() / 3 * 4);
    for (size_t i = 0; i < rgb->size(); i += 3)
        pixels.insert(pixels.end(), {(*rgb)[i], (*rgb)[i + 1], (*rgb)[i + 2], 255});
    auto bitmap = gfx::Bitmap::create(int(width), int(height), gfx::AlphaInfo::PremultipliedLast, std::move(pixels));
    if (!bitmap)
        return std::nullopt;
    return *bitmap;
}

class TransparentPhotoTest : public HandOffScreenTest {
protected:
    void SetUp() override
    {
        HandOffScreenTest::SetUp();
        std::filesystem::remove_all(fnd::Paths::documentsDirectory());
        std::filesystem::create_directories(fnd::Paths::documentsDirectory());
        auto png = gfx::encodePNG(*transparentPicture());
        ASSERT_TRUE(png);
        ASSERT_TRUE(
            fnd::FileManager::writeFileAtomically(documentsPath(kClearPhotoFile), std::span<const uint8_t>(*png)));
        defaults().setBool(false, OptionsViewControllerShowSqareCropKey);
    }
    void TearDown() override
    {
        testing_support::writeSettingsFile("");
        HandOffScreenTest::TearDown();
    }
    static std::string documentsPath(const std::string& name)
    {
        return fnd::Paths::appendingPathComponent(fnd::Paths::documentsDirectory(), name);
    }

    // Open, Documents, the file, as the user picks it.
    void openFromDocuments(KestrovaViewController& c)
    {
        c.loadFromDocuments();
        settle();
        const auto& popover = c.photoPickerPopover();
        auto* list = popover ? dynamic_cast<FileListViewController*>(popover->contentViewController().get()) : nullptr;
        ASSERT_TRUE(list) << "the Documents list";
        c.on_file_selected(kClearPhotoFile, *list);
        ASSERT_TRUE(waitFor([&] {
            driver.advance(0.1);
            return c.selected_image() != nullptr;
        }));
        settle();
    }

    // The destination's picture against the one shown at load.
    void expectSame(const char* destination, const gfx::Bitmap& saved)
    {
        SCOPED_TRACE(destination);
        EXPECT_LT(regionDifference(saved, *shown), 3.0);
        EXPECT_EQ(rgbAt(saved, 20, 20)[0] > 240 && rgbAt(saved, 20, 20)[2] > 240, true) << "white, not black";
    }
    void expectSameFile(const char* destination, const std::string& path)
    {
        auto decoded = gfx::decodeImageFile(path);
        ASSERT_TRUE(decoded.ok()) << destination << ": " << decoded.error().localizedDescription();
        expectSame(destination, *decoded->bitmap);
    }
    // Each destination tells how it went; the chooser stays for the next.
    bool told(const std::string& start)
    {
        const bool shownAlert =
            waitFor([&] { return driver.visibleAlert() && driver.visibleAlert()->message().starts_with(start); });
        ui::AlertView::dismissAllWithoutCallbacks();
        return shownAlert;
    }

    gfx::BitmapRef shown;
};

TEST_F(TransparentPhotoTest, WhatTheScreenShowsAtLoadIsWhatAnUndoRestoresAndEveryDestinationSaves)
{
    auto sink = testing_support::SMTPSink::start();
    ASSERT_TRUE(sink);
    auto ipp = testing_support::IPPPrinter::start();
    ASSERT_TRUE(ipp);
    const std::string album = testing_support::makeTempFolder("album");
    testing_support::writeSettingsFile("mail_smtp_url = smtp://127.0.0.1:" + std::to_string(sink->port) +
                                       "\nmail_from = editor@example.test\nmail_starttls = off\nphoto_library = " +
                                       album + "\nprint_extra_printers = " + ipp->uri + "\n");
    share_test::TestDesktop desktop;
    desktop.addRecorder("instagram.desktop", "Instagram", "X-Kestrova-Types=com.instagram.exclusivegram;");
    ui::Application::sharedApplication().registerURLScheme("instagram", [](const std::string&) { return true; });

    auto c = showMainScreen();
    openFromDocuments(*c);
    ASSERT_EQ(c->iv()->image(), c->selected_image()) << "the screen shows the working image";
    shown = c->selected_image()->bitmap();
    EXPECT_TRUE(shown->isOpaque());
    EXPECT_EQ(rgbAt(*shown, 20, 20), (std::array<int, 3>{255, 255, 255})) << "the clear part on white";
    EXPECT_EQ(rgbAt(*shown, kClearPhotoWidth * 3 / 4, kClearPhotoHeight / 4), (std::array<int, 3>{127, 255, 127}))
        << "half-covering green over white";
    EXPECT_EQ(rgbAt(*shown, kClearPhotoWidth * 3 / 4, kClearPhotoHeight * 3 / 4), (std::array<int, 3>{0, 0, 255}));

    // An effect applied and undone: the snapshot brings back what was shown.
    c->on_selected_pp(c->get_pp_with_name("Invert Image"));
    ASSERT_TRUE(waitForPreview(*c));
    ASSERT_TRUE(tapTitled("Apply"));
    ASSERT_TRUE(waitFor([&] { return c->tool() == KestrovaViewController::kToolNone && c->cur_undo_img() == 1; }));
    EXPECT_GT(regionDifference(*c->selected_image()->bitmap(), *shown), 100) << "the effect applied";
    ASSERT_TRUE(driver.tap(c->m_undo_button()));
    ASSERT_TRUE(waitFor([&] {
        driver.advance(0.1);
        return c->cur_undo_img() == 0;
    }));
    settle();
    expectSame("the undone photo", *c->selected_image()->bitmap());
    expectSame("the screen after the undo", *c->iv()->image()->bitmap());

    ASSERT_TRUE(tapTitled("Share"));
    ASSERT_TRUE(c->image_service_select_vc());

    ASSERT_TRUE(tapTitled("Documents"));
    ASSERT_TRUE(told("Image saved to your documents folder"));
    for (const auto& entry : std::filesystem::directory_iterator(fnd::Paths::documentsDirectory()))
        if (entry.path().filename() != kClearPhotoFile)
            expectSameFile("Documents", entry.path());

    ASSERT_TRUE(tapTitled("Photo Album"));
    ASSERT_TRUE(told("Image saved to your photo albums"));
    ASSERT_EQ(std::distance(std::filesystem::directory_iterator(album), {}), 1);
    expectSameFile("Photo Album", std::filesystem::directory_iterator(album)->path());

    ASSERT_TRUE(tapTitled("Clipboard"));
    ASSERT_TRUE(told("Image has been copied to clipboard."));
    ASSERT_TRUE(svc::Pasteboard::generalPasteboard()->image());
    expectSame("Clipboard", *svc::Pasteboard::generalPasteboard()->image()->bitmap());

    ASSERT_TRUE(tapTitled("Mail"));
    ASSERT_NO_FATAL_FAILURE(addressMailTo("friend@example.test"));
    ASSERT_TRUE(tapTitled("Send"));
    ASSERT_TRUE(told("Message sent"));
    const auto mails = sink->messages();
    ASSERT_EQ(mails.size(), 1u);
    bool attached = false;
    for (const auto& part : mails[0].parts)
        if (part.type.starts_with("image/")) {
            auto decoded = gfx::decodeImage(part.content);
            ASSERT_TRUE(decoded.ok());
            expectSame("Mail", *decoded->bitmap);
            attached = true;
        }
    EXPECT_TRUE(attached) << "the photo is attached";

    settle();  // the sent mail's composer goes
    ASSERT_TRUE(tapTitled("Print"));
    ASSERT_TRUE(waitForPrinters());
    ASSERT_TRUE(tapPanelPrint());
    ASSERT_TRUE(told(std::string("Sent to ") + testing_support::IPPPrinter::kName));
    ASSERT_TRUE(waitFor([&] { return ipp->spoolFiles().size() == 1; }));
    const auto printed = fnd::FileManager::readFile(ipp->spool + "/" + ipp->spoolFiles()[0]);
    ASSERT_TRUE(printed.ok()) << printed.error().localizedDescription();
    const auto picture = printedPicture(*printed);
    ASSERT_TRUE(picture) << "the printed PDF carries the photo as opaque RGB pixels";
    expectSame("Print", **picture);
    printer()->setPrintingItem({});

    settle();
    ASSERT_TRUE(tapTitled("Instagram"));
    ASSERT_TRUE(waitFor([&] { return driver.visibleAlert() != nullptr; })) << "the open-in menu";
    ASSERT_TRUE(driver.pressAlertButton("Instagram")) << alertMessage();
    ASSERT_TRUE(waitFor([&] { return std::filesystem::exists(desktop.record()); }));
    expectSameFile("Instagram", fnd::FileManager::readTextFile(desktop.record()).value());
    ui::Application::sharedApplication().unregisterURLScheme("instagram");
}

}  // namespace
