#pragma once

#include "uikit/View.h"

#include "graphics/BitmapContext.h"

// The background of a notification row: a faint top-to-bottom gradient, the
// row separator half a point above the bottom edge (the list draws none of
// its own) and, while the row is unread, a 4-point bar on the left edge in
// the host's two gradient colours, or orange to red.
class PMNotificationCellBackgroundView : public ui::View {
public:
    // Reads the host's colours now: a row keeps the bar it was made with.
    PMNotificationCellBackgroundView(const ui::Rect& frame, bool isRead);
    explicit PMNotificationCellBackgroundView(const ui::Rect& frame) : PMNotificationCellBackgroundView(frame, false) {}

    static constexpr ui::Float kUnreadBarWidth = 4;

    bool isRead() const { return isRead_; }
    // Only stores the flag: the cell asks for the redraw.
    void setIsRead(bool isRead) { isRead_ = isRead; }

    const gfx::Gradient& gradientBackground() const { return gradientRefBackground_; }
    const gfx::Gradient& gradientUnread() const { return gradientRefUnread_; }

    void drawRect(const ui::Rect& rect) override;

private:
    bool isRead_;
    gfx::Gradient gradientRefBackground_;
    gfx::Gradient gradientRefUnread_;
};
