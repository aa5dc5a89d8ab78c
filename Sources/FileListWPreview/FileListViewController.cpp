#include "FileListWPreview/FileListViewController.h"

#include "FileListWPreview/FileListCell.h"
#include "FileListWPreview/VTImageLoader.h"
#include "FileListWPreview/VTImagesCache.h"

#include "GLPaintingViewController/Utils/ServiceUtils.h"

#include "uikit/BarButtonItem.h"
#include "uikit/ViewBuilders.h"

#include "foundation/ApplicationName.h"
#include "foundation/FileManager.h"
#include "foundation/Log.h"
#include "foundation/Paths.h"
#include "foundation/StringUtils.h"

FileListViewController::FileListViewController() : ui::ViewController(kInterfaceName)
{
    registerFileListViewControllerInterface();
}

FileListViewController::~FileListViewController() { stopTimer(); }

void FileListViewController::stopTimer()
{
    if (m_timer_)
        m_timer_->invalidate();
    m_timer_.reset();
}

void FileListViewController::viewDidLoad()
{
    lbl_bottom_text_ = ui::makeLabel(ui::Rect(0, 0, 300, 30), "", ui::Font::systemFont(14), ui::Color::white(),
                                     ui::TextAlignment::Center);
    lbl_bottom_text_->setBackgroundColor(ui::Color::clear());
    setToolbarItems({
        ui::BarButtonItem::make(this, &FileListViewController::btnHelp, gfx::Image::named("icon_help.png"),
                                ui::BarButtonItemStyle::Plain),
        ui::BarButtonItem::flexibleSpace(),
        std::make_shared<ui::BarButtonItem>(lbl_bottom_text_),
        ui::BarButtonItem::flexibleSpace(),
        ui::BarButtonItem::make(this, &FileListViewController::btnOptions, gfx::Image::named("icon_options.png"),
                                ui::BarButtonItemStyle::Plain),
    });
}

void FileListViewController::viewWillAppear(bool)
{
    ui::NavigationController* navigation = navigationController();
    updateFileInfo(navigation);
    if (navigation) {
        navigation->setToolbarHidden(true);
        navigation->setNavigationBarHidden(true);
    }
    if (auto delegate = delegate_.lock())
        if (auto text = delegate->file_list_vc_bottom_text(*this))
            lbl_bottom_text_->setText(*text);
    stopTimer();
    m_timer_ = fnd::Timer::scheduled(kRefreshInterval, true, weakSelf<FileListViewController>(),
                                     [](FileListViewController& list) { list.updateFileList(); });
    auto& cache = VTImagesCache::getGlobalImagesCache();
    if (cache.cacheExists())
        cache.load();
}

void FileListViewController::viewWillDisappear(bool)
{
    stopTimer();
    auto& cache = VTImagesCache::getGlobalImagesCache();
    cache.save();
    cache.removeCacheGroupWithId(VTImagesCache::kPreviewImagesGroup);
}

unsigned FileListViewController::supportedInterfaceOrientations() const
{
    return ui::InterfaceOrientationMaskPortrait | ui::InterfaceOrientationMaskPortraitUpsideDown;
}

bool FileListViewController::shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation orientation) const
{
    return !ui::isLandscape(orientation);
}

bool FileListViewController::visibleRowChanged(const std::vector<OneFile>& list)
{
    for (const auto& cell : m_table_->visibleCells()) {
        auto* fileCell = dynamic_cast<FileListCell*>(cell.get());
        auto indexPath = m_table_->indexPathForCell(cell.get());
        if (!fileCell || !indexPath || indexPath->row >= int(list.size()))
            continue;
        const OneFile& entry = list[size_t(indexPath->row)];
        if (entry.filename == fileCell->lbl_filename()->text() && entry.date != fileCell->lbl_date()->text())
            return true;
    }
    return false;
}

void FileListViewController::updateFileInfo(ui::NavigationController* navigation)
{
    view();  // the table comes with the view
    auto list = fileList(FullDir_, FileMask_);
    // Only a change of count or of a visible row's time replaces the list:
    // reloading every 5 seconds would restart the thumbnails for nothing.
    if (list.size() == fileArray_.size() && !visibleRowChanged(list))
        return;
    fileArray_ = std::move(list);
    if (!fileArray_.empty()) {
        hideEmpty();
        m_table_->reloadData();
    } else if (!navigation || navigation->viewControllers().size() < 2) {
        showEmpty(textIfFileListIsEmpty_);
    } else {
        navigation->popViewControllerAnimated(false);
    }
}

void FileListViewController::updateFileList() { updateFileInfo(nullptr); }

std::string FileListViewController::emptyText(const std::optional<std::string>& text) const
{
    if (text)
        return *text;
    return std::string(fnd::kApplicationName) +
        "'s Documents folder is empty. Copy JPEG, PNG, GIF or BMP pictures into\n" + fnd::Paths::documentsDirectory() +
        "\nand they appear here.";
}

void FileListViewController::showEmpty(const std::optional<std::string>& text)
{
    const ui::Rect bounds = m_table_->bounds();
    if (!m_viewIfFileListIsEmpty_) {
        m_viewIfFileListIsEmpty_ = std::make_shared<ui::View>(bounds);
        m_viewIfFileListIsEmpty_->setBackgroundColor(ui::groupTableViewBackgroundColor());
        auto label = ui::makeLabel(ui::Rect(0, 0, bounds.size.width, bounds.size.height), emptyText(text),
                                   ui::Font::systemFont(17), ui::Color::black(), ui::TextAlignment::Center);
        label->setBackgroundColor(ui::Color::gray(0.7f, 0.7f));
        label->setNumberOfLines(10);
        label->setLineBreakMode(ui::LineBreakMode::WordWrap);
        m_viewIfFileListIsEmpty_->addSubview(label);
    }
    m_table_->setScrollEnabled(false);
    if (m_viewIfFileListIsEmpty_->superview() != m_table_.get()) {
        m_table_->reloadData();
        m_table_->addSubview(m_viewIfFileListIsEmpty_);
    }
}

void FileListViewController::hideEmpty()
{
    m_table_->setScrollEnabled(true);
    if (m_viewIfFileListIsEmpty_)
        m_viewIfFileListIsEmpty_->removeFromSuperview();
}

void FileListViewController::btnHelp()
{
    if (_documentsHelpViewController)
        return;
    _documentsHelpViewController =
        DocumentsHelpViewController::openOver(*view(), weakSelf<DocumentsHelpViewControllerDelegate>());
}

void FileListViewController::documentsHelpViewControllerDidFinish(DocumentsHelpViewController& controller)
{
    controller.view()->removeFromSuperview();
    _documentsHelpViewController.reset();
}

void FileListViewController::btnOptions()
{
    if (auto delegate = delegate_.lock())
        delegate->on_options(*this);
}

void FileListViewController::btnDismiss()
{
    VTImageLoader::getStaticInstance().cancelAllRunningRequests();
    if (auto delegate = delegate_.lock())
        delegate->on_dismiss(*this);
}

int FileListViewController::tableViewNumberOfRowsInSection(ui::TableView&, int)
{
    return static_cast<int>(fileArray_.size());
}

ui::Float FileListViewController::tableViewHeightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&)
{
    return FileListCell::kRowHeight;
}

std::shared_ptr<ui::TableViewCell>
FileListViewController::tableViewCellForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath)
{
    auto cell = std::dynamic_pointer_cast<FileListCell>(
        tableView.dequeueReusableCellWithIdentifier(FileListCell::kReuseIdentifier));
    if (!cell)
        cell = std::make_shared<FileListCell>();
    cell->clearThumbnail();
    cell->myInitWithFileData(fileArray_.at(size_t(indexPath.row)), FullDir_);
    return cell;
}

void FileListViewController::tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath)
{
    tableView.deselectRowAtIndexPath(indexPath, true);
    if (indexPath.row >= int(fileArray_.size()))
        return;
    const OneFile entry = fileArray_[size_t(indexPath.row)];
    if (!entry.dir) {
        std::string folder = fnd::replaceOccurrences(FullDir_, fnd::Paths::documentsDirectory(), "");
        while (!folder.empty() && folder.front() == '/')
            folder.erase(0, 1);
        std::string relative =
            folder.empty() ? entry.filename : fnd::Paths::appendingPathComponent(folder, entry.filename);
        VTImageLoader::getStaticInstance().cancelAllRunningRequests();
        if (auto delegate = delegate_.lock())
            delegate->on_file_selected(relative, *this);
        return;
    }
    ui::NavigationController* navigation = navigationController();
    if (entry.filesize <= 0 || !navigation)
        return;
    auto sublist = std::make_shared<FileListViewController>();
    sublist->setFullDir(FullDir_ + "/" + entry.filename);
    sublist->setNameDir(entry.filename);
    sublist->setFileMask(FileMask_);
    sublist->setDelegate(delegate_);
    sublist->setTitle(entry.filename);
    navigation->pushViewController(sublist, true);
}

void FileListViewController::tableViewCommitEditingStyle(ui::TableView& tableView, ui::TableViewCellEditingStyle style,
                                                         const ui::IndexPath& indexPath)
{
    if (style != ui::TableViewCellEditingStyle::Delete || indexPath.row >= int(fileArray_.size()))
        return;
    VTImageLoader::getStaticInstance().cancelAllRunningRequests();
    const std::string path = fnd::Paths::appendingPathComponent(FullDir_, fileArray_[size_t(indexPath.row)].filename);
    if (auto removed = fnd::FileManager::removeItem(path); !removed) {
        // The file is still there: its row stays, and the user is told.
        fnd::log("FileListViewController: " + removed.error().localizedDescription());
        ServiceUtils::displayOKAlert("", kDeleteFailedMessage);
        return;
    }
    fileArray_.erase(fileArray_.begin() + indexPath.row);
    tableView.deleteRowsAtIndexPaths({indexPath}, ui::TableViewRowAnimation::Top);
    tableView.reloadData();
}
