#include "FileListWPreview/DocumentsViewController.h"

#include "FileListWPreview/FileNameCell.h"
#include "FileListWPreview/OneFile.h"

#include "foundation/FileManager.h"
#include "foundation/Paths.h"
#include "foundation/RunLoop.h"
#include "foundation/StringUtils.h"

#include "graphics/ImageCodec.h"

#include <algorithm>
#include <array>

DocumentsViewController::DocumentsViewController() = default;

DocumentsViewController::~DocumentsViewController()
{
    if (timer_)
        timer_->invalidate();
}

std::vector<DocumentsViewController::Entry> DocumentsViewController::listImages(const std::string& folder)
{
    static constexpr std::array<std::string_view, 5> kTypes{"png", "jpg", "jpeg", "gif", "bmp"};
    std::vector<Entry> entries;
    auto names = fnd::FileManager::contentsOfDirectory(folder);
    if (!names)
        return entries;
    for (const auto& name : *names) {
        const std::string type = fnd::lowercaseString(fnd::Paths::pathExtension(name));
        if (std::find(kTypes.begin(), kTypes.end(), type) == kTypes.end())
            continue;
        auto attributes = fnd::FileManager::attributesOfItem(fnd::Paths::appendingPathComponent(folder, name));
        if (!attributes || attributes->type != fnd::FileType::Regular)
            continue;
        entries.push_back({name, int64_t(attributes->size), attributes->modificationDate});
    }
    return entries;
}

void DocumentsViewController::loadView()
{
    table_ = std::make_shared<ui::TableView>(ui::Rect(0, 0, 320, 480));
    table_->setRowHeight(kRowHeight);
    table_->setDataSource(weakSelf<ui::TableViewDataSource>());
    table_->setDelegate(weakSelf<ui::TableViewDelegate>());
    setView(table_);
}

void DocumentsViewController::viewWillAppear(bool)
{
    view();
    recount();
    if (timer_)
        timer_->invalidate();
    timer_ = fnd::Timer::scheduled(kRecountInterval, true, weakSelf<DocumentsViewController>(),
                                   [](DocumentsViewController& controller) { controller.recount(); });
}

void DocumentsViewController::viewWillDisappear(bool)
{
    if (timer_)
        timer_->invalidate();
    timer_.reset();
}

void DocumentsViewController::recount()
{
    const std::string folder = fnd::Paths::documentsDirectory();
    const int count = countDir(folder);
    if (count == lastCount_)
        return;
    lastCount_ = count;
    auto listed = listImages(folder);
    const bool reload = listed.size() != files_.size();
    files_ = std::move(listed);
    if (reload)
        table_->reloadData();
}

void DocumentsViewController::helpButtonClick()
{
    if (help_)
        return;
    help_ = DocumentsHelpViewController::openOver(*view(), weakSelf<DocumentsHelpViewControllerDelegate>());
}

void DocumentsViewController::documentsHelpViewControllerDidFinish(DocumentsHelpViewController& controller)
{
    controller.view()->removeFromSuperview();
    help_.reset();
}

void DocumentsViewController::cancelButtonClick()
{
    if (auto delegate = delegate_.lock())
        delegate->documentsViewControllerDidFinish(*this);
}

int DocumentsViewController::tableViewNumberOfRowsInSection(ui::TableView&, int)
{
    return static_cast<int>(files_.size());
}

ui::Float DocumentsViewController::tableViewHeightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&)
{
    return kRowHeight;
}

std::shared_ptr<ui::TableViewCell>
DocumentsViewController::tableViewCellForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath)
{
    auto cell = std::dynamic_pointer_cast<FileNameCell>(
        tableView.dequeueReusableCellWithIdentifier(FileNameCell::kReuseIdentifier));
    if (!cell)
        cell = std::make_shared<FileNameCell>();
    const Entry& entry = files_.at(size_t(indexPath.row));
    cell->setFile(entry.name, entry.size, entry.modified);
    return cell;
}

void DocumentsViewController::tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath)
{
    tableView.deselectRowAtIndexPath(indexPath, true);
    if (indexPath.row >= int(files_.size()))
        return;
    const std::string path =
        fnd::Paths::appendingPathComponent(fnd::Paths::documentsDirectory(), files_[size_t(indexPath.row)].name);
    // The size is read from the header first: a giant picture is refused
    // without being decoded.
    auto bytes = fnd::FileManager::readFile(path);
    auto info = bytes ? gfx::readImageInfo(*bytes) : fnd::Result<gfx::ImageInfo>(fnd::Error{});
    if (!info || std::max(info->width, info->height) >= kMaxImageSide)
        return;
    auto image = gfx::Image::decode(*bytes);
    auto delegate = delegate_.lock();
    if (!image || !delegate)
        return;
    delegate->startProgressForController(*this);
    fnd::RunLoop::main().performAfterDelay(0, [weak = weakSelf<DocumentsViewController>(), picture = *image] {
        auto controller = weak.lock();
        auto target = controller ? controller->delegate_.lock() : nullptr;
        if (target)
            target->chooseImage(picture, *controller);
    });
}
