#include "FileListWPreview/FileListViewController.h"

#include "uikit/Nib.h"

// The interface "FileListViewController": a 320 x 480 view (the popover's
// content) filled by the list's table.
namespace {

std::vector<std::shared_ptr<ui::Responder>> buildFileList(ui::Responder* owner)
{
    auto root = std::make_shared<ui::View>(ui::Rect(0, 0, 320, 480));
    auto table = std::make_shared<ui::TableView>(ui::Rect(0, 0, 320, 480));
    root->addSubview(table);
    if (auto* list = dynamic_cast<FileListViewController*>(owner)) {
        table->setDataSource(list->weakSelf<ui::TableViewDataSource>());
        table->setDelegate(list->weakSelf<ui::TableViewDelegate>());
        list->setView(root);
        list->setTable(table);
    }
    return {root};
}

}  // namespace

void registerFileListViewControllerInterface()
{
    if (!ui::Nib::exists(FileListViewController::kInterfaceName))
        ui::Nib::registerBuilder(FileListViewController::kInterfaceName, buildFileList);
}
