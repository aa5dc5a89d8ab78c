#include "ImageServiceSelectViewController/ImageServiceSelectViewController.h"

#include "ShareManager/VTShareManager.h"

#include "uikit/Nib.h"
#include "uikit/Screen.h"
#include "uikit/ViewBuilders.h"

#include <mutex>

namespace {

const ui::Color kTint = ui::Color::rgba(0.0f, 0.48f, 1.0f);

std::vector<std::shared_ptr<ui::Responder>> buildChooser(ui::Responder* owner)
{
    auto* chooser = static_cast<ImageServiceSelectViewController*>(owner);
    const ui::Rect screen = ui::Screen::mainScreen().bounds();
    auto view = std::make_shared<ui::View>(screen);
    view->setBackgroundColor(ui::Color::gray(0, 0.5f));
    auto box = std::make_shared<ui::View>(ui::Rect(screen.midX() - 180, screen.midY() - 110, 360, 220));
    box->setBackgroundColor(ui::Color::white());
    box->addSubview(ui::makeLabel(ui::Rect(0, 16, 360, 30), "Share", ui::Font::boldSystemFont(20), ui::Color::black(),
                                  ui::TextAlignment::Center));
    auto documents = ui::makeButton(ui::Rect(30, 66, 300, 50), "Documents", ui::Font::systemFont(18), kTint);
    documents->addTarget(chooser, &ImageServiceSelectViewController::onDocumentsTouched, ui::ControlEventTouchUpInside);
    box->addSubview(documents);
    auto cancel = ui::makeButton(ui::Rect(30, 146, 300, 50), "Cancel", ui::Font::systemFont(18), kTint);
    cancel->addTarget(chooser, &ImageServiceSelectViewController::onCancelTouched, ui::ControlEventTouchUpInside);
    box->addSubview(cancel);
    view->addSubview(box);
    chooser->setView(view);
    return {view};
}

}  // namespace

ImageServiceSelectViewController::ImageServiceSelectViewController() : ui::ViewController(kNibName)
{
    static std::once_flag registered;
    std::call_once(registered, [] { ui::Nib::registerBuilder(kNibName, buildChooser); });
}

void ImageServiceSelectViewController::onDocumentsTouched()
{
    // The share manager tells the user how the save went.
    VTShareManager::defaultManager()->saveImageToDocuments(image_, {});
}

void ImageServiceSelectViewController::onCancelTouched()
{
    if (auto d = delegate())
        d->imageServiceSelectViewControllerDidCancel(*this);
}
