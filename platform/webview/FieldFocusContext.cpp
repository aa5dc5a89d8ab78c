#include "webview/FieldFocusContext.h"

#include <memory>

namespace {

struct KestrovaFieldFocus {
    WebKitInputMethodContext parent;
    std::function<void(bool)>* changed;  // owned; freed with the object
};

struct KestrovaFieldFocusClass {
    WebKitInputMethodContextClass parent_class;
};

G_DEFINE_TYPE(KestrovaFieldFocus, kestrova_field_focus, WEBKIT_TYPE_INPUT_METHOD_CONTEXT)

void reportFocus(WebKitInputMethodContext* context, bool focused)
{
    auto* self = reinterpret_cast<KestrovaFieldFocus*>(context);
    if (self->changed && *self->changed)
        (*self->changed)(focused);
}

void kestrova_field_focus_class_init(KestrovaFieldFocusClass* klass)
{
    G_OBJECT_CLASS(klass)->finalize = [](GObject* object) {
        delete reinterpret_cast<KestrovaFieldFocus*>(object)->changed;
        G_OBJECT_CLASS(kestrova_field_focus_parent_class)->finalize(object);
    };
    auto* methods = reinterpret_cast<WebKitInputMethodContextClass*>(klass);
    methods->notify_focus_in = [](WebKitInputMethodContext* context) { reportFocus(context, true); };
    methods->notify_focus_out = [](WebKitInputMethodContext* context) { reportFocus(context, false); };
    methods->filter_key_event = [](WebKitInputMethodContext*, wpe_input_keyboard_event*) -> gboolean { return FALSE; };
    methods->get_preedit = [](WebKitInputMethodContext*, gchar** text, GList** underlines, guint* cursorOffset) {
        if (text)
            *text = g_strdup("");
        if (underlines)
            *underlines = nullptr;
        if (cursorOffset)
            *cursorOffset = 0;
    };
}

void kestrova_field_focus_init(KestrovaFieldFocus* self) { self->changed = nullptr; }

}  // namespace

namespace ui {

WebKitInputMethodContext* makeFieldFocusContext(std::function<void(bool focused)> changed)
{
    auto* context = static_cast<KestrovaFieldFocus*>(g_object_new(kestrova_field_focus_get_type(), nullptr));
    context->changed = new std::function<void(bool)>(std::move(changed));
    return WEBKIT_INPUT_METHOD_CONTEXT(context);
}

}  // namespace ui
