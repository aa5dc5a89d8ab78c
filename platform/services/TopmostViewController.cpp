#include "services/TopmostViewController.h"

#include "uikit/Application.h"
#include "uikit/Window.h"

namespace svc {

ui::ViewController* topmostViewController()
{
    ui::Window* window = ui::Application::sharedApplication().keyWindow();
    ui::ViewController* top = window ? window->rootViewController().get() : nullptr;
    while (top && top->presentedViewController())
        top = top->presentedViewController().get();
    return top;
}

}  // namespace svc
