#include "uikit/TextEditing.h"

#include "uikit/TextClipboard.h"

#include "foundation/Utf16.h"

namespace ui {

void TextEditing::selectAll() { setSelectedRange(TextRange{0, fnd::utf16Length(editedText())}); }

void TextEditing::copy()
{
    const TextRange r = selectedRange();
    if (!isEditingText() || r.length == 0 || !allowsCopying())
        return;
    const std::string& text = editedText();
    const size_t start = fnd::utf8OffsetForUtf16Offset(text, r.location);
    const size_t end = fnd::utf8OffsetForUtf16Offset(text, r.location + r.length);
    TextClipboard::shared()->setText(text.substr(start, end - start));
}

void TextEditing::cut()
{
    if (!isEditingText() || selectedRange().length == 0 || !allowsCopying())
        return;
    copy();
    replaceSelection(std::string());
}

void TextEditing::paste()
{
    if (!isEditingText())
        return;
    auto weak = weakEditing();
    TextClipboard::shared()->askForText([weak](const std::optional<std::string>& text) {
        auto self = weak.lock();
        if (!self || !text || !self->isEditingText())
            return;
        if (const std::string taken = self->pastable(*text); !taken.empty())
            self->replaceSelection(taken);
    });
}

bool TextEditing::performEditingShortcut(const KeyPress& key)
{
    if (!key.control || key.alt || key.key.size() != 1)
        return false;
    switch (key.key[0]) {
    case 'A':
    case 'a': selectAll(); return true;
    case 'C':
    case 'c': copy(); return true;
    case 'X':
    case 'x': cut(); return true;
    case 'V':
    case 'v': paste(); return true;
    default: return false;
    }
}

void TextEditing::selectForClicks(int clicks, std::optional<size_t> position)
{
    if (clicks >= 3)
        selectAll();
    else if (position && clicks == 2)
        setSelectedRange(text_input::wordAt(editedText(), *position));
    else if (position)
        setSelectedRange(TextRange{*position, 0});
}

}  // namespace ui
