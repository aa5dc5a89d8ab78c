#include "uikit/WindowFit.h"

#include <algorithm>
#include <cmath>

namespace ui {

InterfaceFit InterfaceFit::make(Size interfaceSize, int drawableWidth, int drawableHeight)
{
    InterfaceFit fit;
    fit.interfaceSize = interfaceSize;
    if (interfaceSize.width <= 0 || interfaceSize.height <= 0)
        return fit;
    const int w = std::max(drawableWidth, 1), h = std::max(drawableHeight, 1);
    fit.factor = std::min(double(w) / interfaceSize.width, double(h) / interfaceSize.height);
    // The filled axis spans the drawable exactly; the other rounds to whole
    // pixels, centred.
    fit.area.width = std::clamp(int(std::lround(interfaceSize.width * fit.factor)), 1, w);
    fit.area.height = std::clamp(int(std::lround(interfaceSize.height * fit.factor)), 1, h);
    fit.area.x = (w - fit.area.width) / 2;
    fit.area.y = (h - fit.area.height) / 2;
    return fit;
}

Point InterfaceFit::toInterface(Point drawable) const
{
    return Point{Float((drawable.x - area.x) * interfaceSize.width / area.width),
                 Float((drawable.y - area.y) * interfaceSize.height / area.height)};
}

Point InterfaceFit::toDrawable(Point p) const
{
    return Point{Float(area.x + p.x * area.width / interfaceSize.width),
                 Float(area.y + p.y * area.height / interfaceSize.height)};
}

bool InterfaceFit::covers(Point drawable) const
{
    return drawable.x >= area.x && drawable.y >= area.y && drawable.x < area.x + area.width &&
        drawable.y < area.y + area.height;
}

Size initialWindowSize(Size interfaceSize, float desktopScale, Size usableArea, Size frame)
{
    const double wanted = std::max(1.0f, desktopScale);
    const double roomW = usableArea.width - frame.width, roomH = usableArea.height - frame.height;
    double scale = wanted;
    if (roomW > 0 && roomH > 0)
        scale = std::min({wanted, roomW / interfaceSize.width, roomH / interfaceSize.height});
    // Whole screen units, never more than the room (a rounded-up side would
    // push the title bar off a screen that is just big enough).
    return Size{Float(std::floor(interfaceSize.width * scale + 1e-6)),
                Float(std::floor(interfaceSize.height * scale + 1e-6))};
}

float renderScaleFor(double factor)
{
    // A hair over a whole factor (a rounded window side) is still that factor.
    return float(std::clamp(std::ceil(factor - 1e-3), 1.0, 4.0));
}

}  // namespace ui
