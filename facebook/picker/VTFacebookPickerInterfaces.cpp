#include "facebook/picker/VTFacebookPickerInterfaces.h"

#include "facebook/picker/VTFacebookAlbumsController.h"
#include "facebook/picker/VTFacebookImagePickerController.h"

#include "uikit/Nib.h"
#include "uikit/Screen.h"

#include <mutex>

namespace {

std::shared_ptr<ui::View> pickerRootView()
{
    auto root = std::make_shared<ui::View>(ui::Screen::mainScreen().applicationFrame());
    root->setBackgroundColor(ui::Color::white());
    root->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    return root;
}

std::shared_ptr<ui::TableView> hiddenTable(const ui::Rect& frame)
{
    auto table = std::make_shared<ui::TableView>(frame);
    table->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    table->setAlpha(0);
    return table;
}

std::vector<std::shared_ptr<ui::Responder>> buildFriendList(ui::Responder* owner)
{
    auto root = pickerRootView();
    const ui::Rect bounds = root->bounds();
    auto searchBar = ui::SearchBar::create(ui::Rect(0, 0, bounds.size.width, ui::SearchBar::kHeight));
    auto table = hiddenTable(
        ui::Rect(0, ui::SearchBar::kHeight, bounds.size.width, bounds.size.height - ui::SearchBar::kHeight));
    root->addSubview(table);
    root->addSubview(searchBar);
    if (auto* screen = dynamic_cast<VTFacebookImagePickerController*>(owner)) {
        table->setDataSource(screen->weakSelf<ui::TableViewDataSource>());
        table->setDelegate(screen->weakSelf<ui::TableViewDelegate>());
        searchBar->setDelegate(screen->weakSelf<ui::SearchBarDelegate>());
        screen->setView(root);
        screen->setTableView(table);
        screen->setSearchBar(searchBar);
    }
    return {root};
}

std::vector<std::shared_ptr<ui::Responder>> buildAlbumList(ui::Responder* owner)
{
    auto root = pickerRootView();
    auto table = hiddenTable(root->bounds());
    root->addSubview(table);
    if (auto* screen = dynamic_cast<VTFacebookAlbumsController*>(owner)) {
        table->setDataSource(screen->weakSelf<ui::TableViewDataSource>());
        table->setDelegate(screen->weakSelf<ui::TableViewDelegate>());
        screen->setView(root);
        screen->setTableView(table);
    }
    return {root};
}

}  // namespace

void registerVTFacebookPickerInterfaces()
{
    static std::once_flag registered;
    std::call_once(registered, [] {
        if (!ui::Nib::exists(VTFacebookImagePickerController::kClassName))
            ui::Nib::registerBuilder(VTFacebookImagePickerController::kClassName, buildFriendList);
        if (!ui::Nib::exists(VTFacebookAlbumsController::kClassName))
            ui::Nib::registerBuilder(VTFacebookAlbumsController::kClassName, buildAlbumList);
    });
}
