#pragma once

#include "ShareManager/PhotoAppLink/PALAppInfo.h"

#include "uikit/View.h"

#include <string>

// The drawn content of one more-apps row: icon, name, what the application
// can do with images, and its description.
class PALMoreAppsTableCellView : public ui::View {
public:
    static constexpr ui::Float kTextLeft = 78;
    // A description that fits one line is drawn lower, centred in its room.
    static constexpr ui::Float kOneLineDescriptionTop = 36;
    static constexpr ui::Float kTwoLineDescriptionTop = 31;

    explicit PALMoreAppsTableCellView(const ui::Rect& frame);

    const PALAppInfoRef& appInfo() const { return appInfo_; }
    void setAppInfo(PALAppInfoRef appInfo);

    static std::string abilitiesText(const PALAppInfo& app);
    // Where the description goes in a view of `width`: its frame's top.
    static ui::Float descriptionTop(const std::string& description, ui::Float width);

    void drawRect(const ui::Rect& rect) override;

private:
    PALAppInfoRef appInfo_;
};
