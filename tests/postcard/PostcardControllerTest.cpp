#include "postcard/PCPostcardController.h"

#include "graphics/Bitmap.h"
#include "uikit/BarButtonItem.h"
#include "uikit/Button.h"
#include "uikit/Label.h"
#include "uikit/NavigationBar.h"

#include <gtest/gtest.h>

namespace {

struct RecordingDelegate : PCPostcardControllerDelegate {
    int finished = 0;
    int cancelled = 0;
    std::vector<int64_t> failureCodes;
    void postcardControllerDidFinish(PCPostcardController&) override { ++finished; }
    void postcardControllerDidCancel(PCPostcardController&) override { ++cancelled; }
    void postcardControllerDidFailInitiationWithError(PCPostcardController&, const fnd::Error& error) override
    {
        failureCodes.push_back(error.code);
    }
};

const std::string kGoodKey(40, 'A');

gfx::ImageRef anImage()
{
    return gfx::Image::make(*gfx::Bitmap::create(4, 4, gfx::AlphaInfo::NoneSkipFirst, std::vector<uint8_t>(4 * 4 * 4)));
}

const ui::Label* findLabel(const ui::View& view)
{
    if (auto label = dynamic_cast<const ui::Label*>(&view))
        return label;
    for (const auto& sub : view.subviews())
        if (auto found = findLabel(*sub))
            return found;
    return nullptr;
}

TEST(PostcardController, RefusesWhatItCannotPrintThroughTheDelegate)
{
    struct Case {
        const char* name;
        std::vector<gfx::ImageRef> images;
        int product;
        std::string_view key;
        int64_t code;
    };
    const std::string shortKey(39, 'A'), longKey(41, '7'), lowerKey(40, 'a'), spacedKey = shortKey + " ";
    const std::vector<Case> cases = {
        {"no image", {}, PCProductTypePostcard, kGoodKey, kPCErrorIncorrectNumberOfImages},
        {"two images", {anImage(), anImage()}, PCProductTypePostcard, kGoodKey, kPCErrorIncorrectNumberOfImages},
        {"a null image", {nullptr}, PCProductTypePostcard, kGoodKey, kPCErrorIncorrectNumberOfImages},
        {"another product", {anImage()}, 1, kGoodKey, kPCErrorUnsupportedProduct},
        {"no key", {anImage()}, PCProductTypePostcard, "", kPCErrorEmptyApplicationKey},
        {"39 characters", {anImage()}, PCProductTypePostcard, shortKey, kPCErrorMalformedApplicationKey},
        {"41 characters", {anImage()}, PCProductTypePostcard, longKey, kPCErrorMalformedApplicationKey},
        {"lower case", {anImage()}, PCProductTypePostcard, lowerKey, kPCErrorMalformedApplicationKey},
        {"a space", {anImage()}, PCProductTypePostcard, spacedKey, kPCErrorMalformedApplicationKey},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto delegate = std::make_shared<RecordingDelegate>();
        EXPECT_EQ(PCPostcardController::initWithImages(c.images, c.product, std::string(c.key), delegate), nullptr);
        EXPECT_EQ(delegate->failureCodes, std::vector<int64_t>{c.code});
        EXPECT_EQ(delegate->cancelled + delegate->finished, 0);
    }
}

TEST(PostcardController, AnAcceptableRequestShowsTheUnavailableScreenWhoseCancelTellsTheDelegate)
{
    auto delegate = std::make_shared<RecordingDelegate>();
    const auto image = anImage();
    const std::string key = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789ABCD";
    auto controller = PCPostcardController::initWithImages({image}, PCProductTypePostcard, key, delegate);
    ASSERT_NE(controller, nullptr);
    EXPECT_TRUE(delegate->failureCodes.empty());
    EXPECT_EQ(controller->images(), std::vector<gfx::ImageRef>{image});
    EXPECT_EQ(controller->product(), PCProductTypePostcard);
    EXPECT_EQ(controller->applicationKey(), key);
    EXPECT_EQ(controller->postcardDelegate(), delegate);

    ASSERT_EQ(controller->viewControllers().size(), 1u);
    auto& screen = *controller->topViewController();
    const auto* label = findLabel(*screen.view());
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), kPCPostcardsUnavailableMessage);

    const auto& cancel = screen.navigationItem().leftBarButtonItem();
    ASSERT_TRUE(cancel && cancel->customView());
    auto& button = static_cast<ui::Button&>(*cancel->customView());
    EXPECT_EQ(button.titleForState(ui::ControlStateNormal), "Cancel");
    button.sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    EXPECT_EQ(delegate->cancelled, 1);
    EXPECT_EQ(delegate->finished, 0);
}

}  // namespace
