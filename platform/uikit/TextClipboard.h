#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace ui {

// Where the text inputs cut, copy and paste. It is this process's own until
// the services put the desktop clipboard behind it (setShared), so that text
// copied in one field pastes in another in the headless front end too.
class TextClipboard {
public:
    using TextAnswer = std::function<void(const std::optional<std::string>& text)>;

    virtual ~TextClipboard() = default;
    virtual void setText(const std::string& text) = 0;
    // The clipboard's text, none when it holds no text; answered at once or
    // on a later turn of the main loop (the desktop's owner may be slow).
    virtual void askForText(TextAnswer answer) = 0;

    static std::shared_ptr<TextClipboard> shared();
    // Null puts this process's own clipboard back.
    static void setShared(std::shared_ptr<TextClipboard> clipboard);
};

}  // namespace ui
