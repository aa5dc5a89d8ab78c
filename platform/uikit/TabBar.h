#pragma once

#include "uikit/Button.h"
#include "uikit/View.h"

#include "graphics/Image.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ui {

// One tab of a tab bar: a title, an image, a badge.
class TabBarItem : public std::enable_shared_from_this<TabBarItem> {
public:
    explicit TabBarItem(std::string title = {}, gfx::ImageRef image = nullptr, int tag = 0)
        : title_(std::move(title)), image_(std::move(image)), tag_(tag)
    {
    }
    const std::string& title() const { return title_; }
    void setTitle(std::string title)
    {
        title_ = std::move(title);
        changed();
    }
    const gfx::ImageRef& image() const { return image_; }
    void setImage(gfx::ImageRef image)
    {
        image_ = std::move(image);
        changed();
    }
    int tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }
    const std::string& badgeValue() const { return badgeValue_; }
    void setBadgeValue(std::string badge)
    {
        badgeValue_ = std::move(badge);
        changed();
    }
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool on)
    {
        enabled_ = on;
        changed();
    }

    void setChangeHandler(std::function<void()> handler) { changed_ = std::move(handler); }

private:
    void changed()
    {
        if (changed_)
            changed_();
    }
    std::string title_;
    gfx::ImageRef image_;
    int tag_ = 0;
    std::string badgeValue_;
    bool enabled_ = true;
    std::function<void()> changed_;
};

// A row of tabs across the bottom of a tab bar controller, one selected.
class TabBar : public View {
public:
    explicit TabBar(const Rect& frame = Rect(0, 0, 320, 49));
    ~TabBar() override;

    const std::vector<std::shared_ptr<TabBarItem>>& items() const { return items_; }
    void setItems(std::vector<std::shared_ptr<TabBarItem>> items);
    TabBarItem* selectedItem() const;
    void setSelectedIndex(int index);
    int selectedIndex() const { return selected_; }
    // A tap on a tab (the controller decides whether it is selected).
    void setTapHandler(std::function<void(int index)> handler) { tapped_ = std::move(handler); }
    Button* buttonAtIndex(int index) const;

    void layoutSubviews() override;
    static constexpr Float kHeight = 49;

private:
    void rebuild();
    std::vector<std::shared_ptr<TabBarItem>> items_;
    std::vector<std::shared_ptr<Button>> buttons_;
    int selected_ = -1;
    std::function<void(int)> tapped_;
};

}  // namespace ui
