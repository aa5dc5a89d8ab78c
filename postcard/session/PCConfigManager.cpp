#include "postcard/session/PCConfigManager.h"

#include "foundation/DispatchQueue.h"
#include "graphics/Text.h"
#include "postcard/views/PCProductView.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace {

// The price a reply gave, when it is one: a number, or text that is a number
// and nothing else (the service sends "1.49").
std::optional<float> priceValue(const fnd::Value& value)
{
    if (value.isNumber() && !value.isBool())
        return value.floatValue();
    if (!value.isString() || value.string().empty())
        return std::nullopt;
    const char* text = value.string().c_str();
    char* end = nullptr;
    errno = 0;
    const float price = std::strtof(text, &end);
    if (errno != 0 || end == text || *end != '\0')
        return std::nullopt;
    return price;
}

bool isContinuationByte(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

}  // namespace

std::shared_ptr<PCConfigManager> PCConfigManager::initWithApplicationKey(std::string applicationKey)
{
    auto manager = std::make_shared<PCConfigManager>(std::move(applicationKey));
    becomeShared(manager);
    return manager;
}

void PCConfigManager::updatePrice(const fnd::Value& price)
{
    if (auto value = priceValue(price))
        price_ = *value;
}

void PCConfigManager::updatePriceInternational(const fnd::Value& price)
{
    if (auto value = priceValue(price))
        priceInternational_ = *value;
}

bool PCConfigManager::_messageIsUnderLengthConstraints(std::string_view message)
{
    const gfx::Font font = PCProductView::messageFont();
    const gfx::Size measured =
        gfx::sizeWithFont(message, font, PCProductView::messageSize(), gfx::LineBreakMode::WordWrap);
    // Measured sizes are rounded up to whole points, so the limit is too:
    // otherwise twelve lines of a font whose line height has a fraction
    // would not fit twelve lines.
    return measured.height <= std::ceil(font.lineHeight() * PCProductView::maximumNumberOfLines());
}

std::string PCConfigManager::messageByDeletingLastCharacters(std::string message)
{
    // Whole code points go, so what is left stays valid UTF-8.
    for (int deleted = 0; deleted < 3; ++deleted) {
        if (message.empty())
            return {};
        size_t start = message.size() - 1;
        while (start > 0 && isContinuationByte(message[start]))
            --start;
        message.erase(start);
    }
    return message;
}

void PCConfigManager::updateMessage(std::string message)
{
    std::weak_ptr<PCConfigManager> weak = weak_from_this();
    fnd::DispatchQueue::global()->async([weak, message = std::move(message)]() mutable {
        while (!message.empty() && !_messageIsUnderLengthConstraints(message))
            message = messageByDeletingLastCharacters(std::move(message));
        fnd::DispatchQueue::main()->async([weak, message = std::move(message)]() mutable {
            if (auto self = weak.lock())
                self->message_ = std::move(message);
        });
    });
}
