#pragma once

#include "uikit/Responder.h"
#include "uikit/Types.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace ui {

class View;
class Window;

enum class TouchPhase { Began = 0, Moved = 1, Stationary = 2, Ended = 3, Cancelled = 4 };

// One finger on the screen, the same object from its beginning to its end.
// Locations are kept in window coordinates and converted on request.
class Touch {
public:
    Point locationInView(const View* view) const;
    Point previousLocationInView(const View* view) const;
    int tapCount() const { return tapCount_; }
    TouchPhase phase() const { return phase_; }
    double timestamp() const { return timestamp_; }
    // The view the touch began in (null once that view is gone).
    View* view() const;
    Window* window() const;
    int64_t identifier() const { return id_; }

private:
    friend class Window;
    int64_t id_ = 0;
    std::weak_ptr<View> view_;
    std::weak_ptr<Window> window_;
    Point location_;  // window coordinates
    Point previous_;  // window coordinates
    TouchPhase phase_ = TouchPhase::Began;
    int tapCount_ = 1;
    double timestamp_ = 0;
};

using TouchRef = std::shared_ptr<Touch>;

// An unordered set of touches, in the order they began.
class TouchSet {
public:
    TouchSet() = default;
    explicit TouchSet(std::vector<TouchRef> touches) : touches_(std::move(touches)) {}

    size_t count() const { return touches_.size(); }
    bool empty() const { return touches_.empty(); }
    // Any member (the first), or null when empty.
    Touch* anyObject() const { return touches_.empty() ? nullptr : touches_.front().get(); }
    bool contains(const Touch* t) const;
    const std::vector<TouchRef>& all() const { return touches_; }
    auto begin() const { return touches_.begin(); }
    auto end() const { return touches_.end(); }
    void add(TouchRef t);

private:
    std::vector<TouchRef> touches_;
};

// A touch or motion event.
class Event {
public:
    Event(EventType type, EventSubtype subtype, double timestamp, TouchSet all = {})
        : type_(type), subtype_(subtype), timestamp_(timestamp), all_(std::move(all))
    {
    }
    EventType type() const { return type_; }
    EventSubtype subtype() const { return subtype_; }
    double timestamp() const { return timestamp_; }
    const TouchSet& allTouches() const { return all_; }
    TouchSet touchesForView(const View* view) const;

private:
    EventType type_;
    EventSubtype subtype_;
    double timestamp_;
    TouchSet all_;
};

}  // namespace ui
