#include "FileListWPreview/DocumentsHelpViewController.h"

DocumentsHelpViewController::DocumentsHelpViewController() : ui::ViewController(kInterfaceName)
{
    registerDocumentsHelpViewControllerInterface();
}

std::shared_ptr<DocumentsHelpViewController>
DocumentsHelpViewController::openOver(ui::View& host, std::weak_ptr<DocumentsHelpViewControllerDelegate> delegate)
{
    auto help = std::make_shared<DocumentsHelpViewController>();
    help->setDelegate(std::move(delegate));
    help->view()->setFrame(host.bounds());
    host.addSubview(help->view());
    return help;
}

void DocumentsHelpViewController::viewDidLoad()
{
    ui::Rect panel = _movebleView->frame();
    panel.origin.y -= panel.size.height;
    _movebleView->setFrame(panel);
    _backButton->setAlpha(0);

    ui::View::beginAnimations(kStartingAnimation);
    ui::View::setAnimationCurve(ui::ViewAnimationCurve::EaseInOut);
    ui::View::setAnimationDuration(kAnimationDuration);
    panel.origin.y = 0;
    _movebleView->setFrame(panel);
    view()->setBackgroundColor(ui::Color::gray(0, 0.8f));
    ui::View::commitAnimations();
}

void DocumentsHelpViewController::showPage(ui::Float stripX, float nextAlpha, float backAlpha)
{
    ui::View::beginAnimations(kShowNextPageAnimation);
    ui::View::setAnimationCurve(ui::ViewAnimationCurve::EaseInOut);
    ui::View::setAnimationDuration(kAnimationDuration);
    _nextButton->setAlpha(nextAlpha);
    _backButton->setAlpha(backAlpha);
    ui::Rect strip = _helpMovebleView->frame();
    strip.origin.x = stripX;
    _helpMovebleView->setFrame(strip);
    ui::View::commitAnimations();
}

void DocumentsHelpViewController::nextButtonClick(ui::Control*)
{
    _nextButton->setAlpha(1.0f);
    showPage(-kPageWidth, 0, 1.0f);
}

void DocumentsHelpViewController::backButtonClick(ui::Control*)
{
    _backButton->setAlpha(1.0f);
    showPage(0, 1.0f, 0);
}

void DocumentsHelpViewController::closeButtonClick(ui::Control*)
{
    ui::View::beginAnimations(kClosingAnimation);
    ui::View::setAnimationCurve(ui::ViewAnimationCurve::EaseInOut);
    ui::View::setAnimationDuration(kAnimationDuration);
    ui::View::setAnimationDelegate(this);
    ui::View::setAnimationDidStopSelector(&DocumentsHelpViewController::animationDidStop);
    ui::Rect panel = _movebleView->frame();
    panel.origin.y -= panel.size.height;
    _movebleView->setFrame(panel);
    view()->setBackgroundColor(ui::Color::clear());
    ui::View::commitAnimations();
}

void DocumentsHelpViewController::animationDidStop(const std::string& animationID, bool, void*)
{
    if (animationID != kClosingAnimation)
        return;
    if (auto delegate = delegate_.lock())
        delegate->documentsHelpViewControllerDidFinish(*this);
}
