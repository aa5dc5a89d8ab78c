#pragma once

#include "uikit/Responder.h"
#include "uikit/TextInput.h"

#include <memory>
#include <optional>
#include <string>

namespace ui {

// What the text field and the text view share of editing as on a desktop:
// select all (Ctrl+A, a triple click), a word (a double click), cut
// (Ctrl+X), copy (Ctrl+C) and paste (Ctrl+V), through TextClipboard. Typed
// text, Backspace and Delete replace the selection in each input's own code.
class TextEditing {
public:
    virtual ~TextEditing() = default;

    // The selection, in UTF-16 units; an empty one is the caret.
    virtual TextRange selectedRange() const = 0;
    virtual void setSelectedRange(TextRange range) = 0;

    void selectAll();
    // Each does nothing while the input is not being edited; cut and copy
    // also nothing without a selection, or in a secure field.
    void cut();
    void copy();
    // Replaces the selection with the clipboard's text once it has come.
    void paste();

protected:
    virtual const std::string& editedText() const = 0;
    // Being edited: first responder, and typing reaches it.
    virtual bool isEditingText() const = 0;
    // Replaces the selection when the delegate agrees; the caret follows
    // what was put in.
    virtual bool replaceSelection(const std::string& replacement) = 0;
    // The clipboard's text as this input takes it (one line, its keyboard's
    // characters).
    virtual std::string pastable(const std::string& text) const = 0;
    virtual bool allowsCopying() const { return true; }
    virtual std::weak_ptr<TextEditing> weakEditing() = 0;

    // Ctrl+A, Ctrl+X, Ctrl+C, Ctrl+V; true when the key was one of them.
    bool performEditingShortcut(const KeyPress& key);
    // What a click does to the selection once the input is being edited:
    // one puts the caret at `position`, two select the word there, three
    // select everything. Without a position only the third does anything.
    void selectForClicks(int clicks, std::optional<size_t> position);
};

}  // namespace ui
