#include "uikit/Touch.h"

#include "uikit/View.h"
#include "uikit/Window.h"

#include <algorithm>

namespace ui {

View* Touch::view() const { return view_.lock().get(); }

Window* Touch::window() const { return window_.lock().get(); }

Point Touch::locationInView(const View* v) const { return v ? v->convertPointFromView(location_, nullptr) : location_; }

Point Touch::previousLocationInView(const View* v) const
{
    return v ? v->convertPointFromView(previous_, nullptr) : previous_;
}

bool TouchSet::contains(const Touch* t) const
{
    return std::any_of(touches_.begin(), touches_.end(), [&](const TouchRef& r) { return r.get() == t; });
}

void TouchSet::add(TouchRef t)
{
    if (t && !contains(t.get()))
        touches_.push_back(std::move(t));
}

TouchSet Event::touchesForView(const View* view) const
{
    TouchSet out;
    for (auto& t : all_)
        if (t->view() == view)
            out.add(t);
    return out;
}

}  // namespace ui
