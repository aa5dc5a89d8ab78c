#include "support/TouchLog.h"

#include "uikit/Touch.h"

namespace testing_support {

void TouchLog::touchesBegan(const ui::TouchSet& touches, const ui::Event&)
{
    log.push_back("began " + std::to_string(touches.count()));
    tapCounts.push_back(touches.anyObject()->tapCount());
}

void TouchLog::touchesMoved(const ui::TouchSet& touches, const ui::Event&)
{
    log.push_back("moved " + std::to_string(touches.count()));
    locations.push_back(touches.anyObject()->locationInView(this));
    previous.push_back(touches.anyObject()->previousLocationInView(this));
}

void TouchLog::touchesEnded(const ui::TouchSet& touches, const ui::Event&)
{
    log.push_back("ended " + std::to_string(touches.count()));
}

void TouchLog::touchesCancelled(const ui::TouchSet&, const ui::Event&) { log.push_back("cancelled"); }

}  // namespace testing_support
