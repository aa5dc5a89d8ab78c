#pragma once

#include "FileListWPreview/DocumentsHelpViewController.h"
#include "FileListWPreview/OneFile.h"

#include "uikit/Label.h"
#include "uikit/NavigationController.h"
#include "uikit/TableView.h"
#include "uikit/ViewController.h"

#include "foundation/Timer.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class FileListViewController;

// Every message is optional: a default body does what the list does when the
// delegate does not answer it.
class FileListViewControllerDelegate {
public:
    virtual ~FileListViewControllerDelegate() = default;
    // A file was chosen: its path relative to the Documents folder.
    virtual void on_file_selected(const std::string& /*relativePath*/, FileListViewController& /*list*/) {}
    virtual void on_dismiss(FileListViewController& /*list*/) {}
    virtual void on_options(FileListViewController& /*list*/) {}
    // The toolbar label's text; none leaves it as it is.
    virtual std::optional<std::string> file_list_vc_bottom_text(FileListViewController& /*list*/)
    {
        return std::nullopt;
    }
    // Declared for delegates; the list opens its help itself and never sends it.
    virtual void on_help(FileListViewController& /*list*/) {}
};

// The Documents list: the files of one folder matching a mask, with
// thumbnails, refreshed every 5 seconds while on screen; a swipe deletes a
// file, the help button opens the help overlay, a tap reports the file.
class FileListViewController : public ui::ViewController,
                               public ui::TableViewDataSource,
                               public ui::TableViewDelegate,
                               public DocumentsHelpViewControllerDelegate {
public:
    static constexpr const char* kInterfaceName = "FileListViewController";
    static constexpr double kRefreshInterval = 5.0;
    static constexpr const char* kDeleteFailedMessage = "Can't delete this file.";

    FileListViewController();
    ~FileListViewController() override;

    // Refresh; `navigation` is the navigation controller the list is in, or null.
    void updateFileInfo(ui::NavigationController* navigation);
    void updateFileList();
    void showEmpty(const std::optional<std::string>& text);
    void hideEmpty();
    void btnHelp();
    void btnOptions();
    void btnDismiss();

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    unsigned supportedInterfaceOrientations() const override;
    bool shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation orientation) const override;

    // Table callbacks.
    int tableViewNumberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& tableView,
                                                                      const ui::IndexPath& indexPath) override;
    ui::Float tableViewHeightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    void tableViewCommitEditingStyle(ui::TableView& tableView, ui::TableViewCellEditingStyle style,
                                     const ui::IndexPath& indexPath) override;
    bool respondsToCommitEditingStyle() const override { return true; }

    void documentsHelpViewControllerDidFinish(DocumentsHelpViewController& controller) override;

    // Properties.
    const std::vector<OneFile>& fileArray() const { return fileArray_; }
    const std::string& FullDir() const { return FullDir_; }
    void setFullDir(std::string folder) { FullDir_ = std::move(folder); }
    const std::string& NameDir() const { return NameDir_; }
    void setNameDir(std::string name) { NameDir_ = std::move(name); }
    const std::optional<std::string>& FileMask() const { return FileMask_; }
    void setFileMask(std::optional<std::string> mask) { FileMask_ = std::move(mask); }
    const std::optional<std::string>& textIfFileListIsEmpty() const { return textIfFileListIsEmpty_; }
    void setTextIfFileListIsEmpty(std::optional<std::string> text) { textIfFileListIsEmpty_ = std::move(text); }
    void setDelegate(std::weak_ptr<FileListViewControllerDelegate> delegate) { delegate_ = std::move(delegate); }

    ui::TableView* m_table() const { return m_table_.get(); }
    void setTable(std::shared_ptr<ui::TableView> table) { m_table_ = std::move(table); }
    ui::Label* lbl_bottom_text() const { return lbl_bottom_text_.get(); }
    ui::View* viewIfFileListIsEmpty() const { return m_viewIfFileListIsEmpty_.get(); }
    DocumentsHelpViewController* documentsHelpViewController() const { return _documentsHelpViewController.get(); }
    bool isRefreshTimerRunning() const { return m_timer_ && m_timer_->isValid(); }

private:
    bool visibleRowChanged(const std::vector<OneFile>& list);
    void stopTimer();
    std::string emptyText(const std::optional<std::string>& text) const;

    std::vector<OneFile> fileArray_;
    std::string FullDir_;
    std::string NameDir_;
    std::optional<std::string> FileMask_;
    std::optional<std::string> textIfFileListIsEmpty_;
    std::shared_ptr<ui::Label> lbl_bottom_text_;
    ui::ViewRef m_viewIfFileListIsEmpty_;
    std::shared_ptr<ui::TableView> m_table_;
    std::weak_ptr<FileListViewControllerDelegate> delegate_;
    std::shared_ptr<fnd::Timer> m_timer_;
    std::shared_ptr<DocumentsHelpViewController> _documentsHelpViewController;
};

// Registers the list's interface builder; later calls change nothing.
void registerFileListViewControllerInterface();
