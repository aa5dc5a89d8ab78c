#pragma once

#include "uikit/Responder.h"
#include "uikit/Types.h"
#include "uikit/View.h"

#include "foundation/WeakSelf.h"
#include "graphics/Image.h"

#include <functional>
#include <memory>
#include <string>

namespace ui {

enum class BarButtonItemStyle { Plain = 0, Bordered = 1, Done = 2 };
enum class BarButtonSystemItem {
    Done = 0,
    Cancel = 1,
    Edit = 2,
    Save = 3,
    Add = 4,
    FlexibleSpace = 5,
    FixedSpace = 6,
    Compose = 7,
    Reply = 8,
    Action = 9,
    Organize = 10,
    Bookmarks = 11,
    Search = 12,
    Refresh = 13,
    Stop = 14,
    Camera = 15,
    Trash = 16,
    Play = 17,
    Pause = 18,
    Rewind = 19,
    FastForward = 20,
    Undo = 21,
    Redo = 22,
};

// One button of a toolbar or navigation bar: a title, an image, a system
// item (flexible and fixed spaces among them) or a custom view, with a
// target and action. The target is held weakly. The bar that shows the item
// makes its button and follows changes of title, image and enabled state.
class BarButtonItem : public std::enable_shared_from_this<BarButtonItem> {
public:
    using Action = std::function<void(BarButtonItem& sender)>;

    BarButtonItem(std::string title, BarButtonItemStyle style);
    BarButtonItem(gfx::ImageRef image, BarButtonItemStyle style);
    explicit BarButtonItem(BarButtonSystemItem item);
    explicit BarButtonItem(ViewRef customView);

    static std::shared_ptr<BarButtonItem> flexibleSpace()
    {
        return std::make_shared<BarButtonItem>(BarButtonSystemItem::FlexibleSpace);
    }
    static std::shared_ptr<BarButtonItem> fixedSpace(Float width)
    {
        auto item = std::make_shared<BarButtonItem>(BarButtonSystemItem::FixedSpace);
        item->setWidth(width);
        return item;
    }
    // initWithTitle/Image/BarButtonSystemItem:...target:action: in one step.
    template <class T, class... Args>
    static std::shared_ptr<BarButtonItem> make(T* target, void (T::*action)(), Args&&... args)
    {
        auto item = std::make_shared<BarButtonItem>(std::forward<Args>(args)...);
        item->setTarget(target, action);
        return item;
    }

    const std::string& title() const { return title_; }
    void setTitle(std::string title);
    const gfx::ImageRef& image() const { return image_; }
    void setImage(gfx::ImageRef image);
    BarButtonItemStyle style() const { return style_; }
    void setStyle(BarButtonItemStyle style);
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool on);
    // Width of a fixed space, or of the button (0: fitted to its content).
    Float width() const { return width_; }
    void setWidth(Float width);
    int tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }
    const ViewRef& customView() const { return customView_; }
    void setCustomView(ViewRef view);
    bool isSystemItem() const { return system_; }
    BarButtonSystemItem systemItem() const { return systemItem_; }
    bool isFlexibleSpace() const { return system_ && systemItem_ == BarButtonSystemItem::FlexibleSpace; }
    bool isFixedSpace() const { return system_ && systemItem_ == BarButtonSystemItem::FixedSpace; }
    bool isSpace() const { return isFlexibleSpace() || isFixedSpace(); }

    template <class T>
    void setTarget(T* target, void (T::*action)())
    {
        auto weak = fnd::weakOf(target);
        action_ = [weak, action](BarButtonItem&) {
            if (auto t = weak.lock())
                ((*t).*action)();
        };
    }
    template <class T>
    void setTarget(T* target, void (T::*action)(BarButtonItem&))
    {
        auto weak = fnd::weakOf(target);
        action_ = [weak, action](BarButtonItem& sender) {
            if (auto t = weak.lock())
                ((*t).*action)(sender);
        };
    }
    void setAction(Action action) { action_ = std::move(action); }
    // What a tap on the item's button does: the action, when the item is enabled.
    void sendAction();

    // The title a system item shows ("Done", "Cancel", ...); empty for icons and spaces.
    static std::string systemTitle(BarButtonSystemItem item);

    // For the bars: told when the item's look changes.
    void setChangeHandler(std::function<void()> handler) { changed_ = std::move(handler); }
    // The view a bar shows for the item (its custom view or a button), made on first use.
    ViewRef barView();

private:
    void changed();

    std::string title_;
    gfx::ImageRef image_;
    BarButtonItemStyle style_ = BarButtonItemStyle::Plain;
    bool system_ = false;
    BarButtonSystemItem systemItem_ = BarButtonSystemItem::Done;
    bool enabled_ = true;
    Float width_ = 0;
    int tag_ = 0;
    ViewRef customView_;
    ViewRef button_;
    Action action_;
    std::function<void()> changed_;
};

}  // namespace ui
