#include "foundation/MemoryTuning.h"
#include "services/DesktopServices.h"
#include "uikit/ApplicationMain.h"
#include "uikit/Button.h"
#include "uikit/Label.h"
#include "uikit/Screen.h"
#include "uikit/ViewController.h"
#include "uikit/Window.h"

#include <memory>
#include <string>
#include <vector>

namespace {

// Stands in for the main screen until it is built: the editor's name and a
// button that shows the window is alive.
class PlaceholderViewController : public ui::ViewController {
public:
    static constexpr const char* kEditorName = "Kestrova";

    void viewDidLoad() override
    {
        const ui::ViewRef& root = view();
        root->setBackgroundColor(ui::Color::rgba(0.12f, 0.12f, 0.14f, 1));

        title_ = std::make_shared<ui::Label>(ui::Rect(212, 250, 600, 80));
        title_->setBackgroundColor(ui::Color::clear());
        title_->setTextColor(ui::Color::white());
        title_->setFont(ui::Font::boldSystemFont(56));
        title_->setTextAlignment(ui::TextAlignment::Center);
        title_->setText(kEditorName);
        title_->setAccessibilityLabel("editor name");
        root->addSubview(title_);

        subtitle_ = std::make_shared<ui::Label>(ui::Rect(212, 330, 600, 30));
        subtitle_->setBackgroundColor(ui::Color::clear());
        subtitle_->setTextColor(ui::Color::gray(0.7f));
        subtitle_->setFont(ui::Font::systemFont(18));
        subtitle_->setTextAlignment(ui::TextAlignment::Center);
        subtitle_->setText("photo effects editor");
        root->addSubview(subtitle_);

        start_ = ui::Button::buttonWithType(ui::ButtonType::RoundedRect);
        start_->setFrame(ui::Rect(412, 425, 200, 50));
        start_->setTitle("Start");
        start_->setAccessibilityLabel("start");
        start_->addTarget(this, &PlaceholderViewController::startPressed, ui::ControlEventTouchUpInside);
        root->addSubview(start_);
    }

    void startPressed()
    {
        ++presses_;
        const bool lit = presses_ % 2 == 1;
        view()->setBackgroundColor(lit ? ui::Color::rgba(0.15f, 0.35f, 0.6f, 1)
                                       : ui::Color::rgba(0.12f, 0.12f, 0.14f, 1));
        subtitle_->setText(lit ? "ready" : "photo effects editor");
    }

private:
    std::shared_ptr<ui::Label> title_;
    std::shared_ptr<ui::Label> subtitle_;
    std::shared_ptr<ui::Button> start_;
    int presses_ = 0;
};

class PlaceholderAppDelegate : public ui::ApplicationDelegate {
public:
    std::shared_ptr<ui::Window> window() const override { return window_; }

    bool applicationDidFinishLaunchingWithOptions(ui::Application&, const fnd::Value&) override
    {
        window_ = std::make_shared<ui::Window>(ui::Screen::mainScreen().bounds());
        window_->setRootViewController(std::make_shared<PlaceholderViewController>());
        window_->makeKeyAndVisible();
        return true;
    }

private:
    std::shared_ptr<ui::Window> window_;
};

}  // namespace

// The process entry: the application with its window. `--headless PATH`
// renders the first screen into a PNG file instead of opening a window.
int main(int argc, char** argv)
{
    fnd::keepPictureSizedBlocksForReuse();
    // In a window the editor shares the desktop's clipboard and browser.
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (auto options = ui::parseFrontEndOptions(args); options && options->kind == ui::FrontEndOptions::Kind::Window)
        svc::installDesktopServices();
    return ui::ApplicationMain(argc, argv, [] { return std::make_shared<PlaceholderAppDelegate>(); });
}
