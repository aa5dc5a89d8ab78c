#pragma once

#include <memory>

class PCOrderManager;

// A screen that works on an order: the flow router hands its order manager
// on to the next screen, so the whole flow fills one order.
class PCOrderManagerHolder {
public:
    virtual ~PCOrderManagerHolder() = default;
    virtual std::shared_ptr<PCOrderManager> orderManager() const = 0;
};
