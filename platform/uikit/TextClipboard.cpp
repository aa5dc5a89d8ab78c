#include "uikit/TextClipboard.h"

#include <mutex>

namespace ui {

namespace {

class ProcessTextClipboard final : public TextClipboard {
public:
    void setText(const std::string& text) override
    {
        std::lock_guard lock(mutex_);
        text_ = text;
    }
    void askForText(TextAnswer answer) override
    {
        std::optional<std::string> text;
        {
            std::lock_guard lock(mutex_);
            text = text_;
        }
        answer(text);
    }

private:
    std::mutex mutex_;
    std::optional<std::string> text_;
};

std::mutex sharedMutex;
std::shared_ptr<TextClipboard> installed;

}  // namespace

std::shared_ptr<TextClipboard> TextClipboard::shared()
{
    static const std::shared_ptr<TextClipboard> own = std::make_shared<ProcessTextClipboard>();
    std::lock_guard lock(sharedMutex);
    return installed ? installed : own;
}

void TextClipboard::setShared(std::shared_ptr<TextClipboard> clipboard)
{
    std::lock_guard lock(sharedMutex);
    installed = std::move(clipboard);
}

}  // namespace ui
