#pragma once

#include "uikit/Button.h"
#include "uikit/ImageView.h"
#include "uikit/Label.h"
#include "uikit/View.h"

#include <memory>
#include <string>

namespace ui {

class TableView;

enum class TableViewCellStyle { Default = 0, Value1 = 1, Value2 = 2, Subtitle = 3 };
enum class TableViewCellSelectionStyle { None = 0, Blue = 1, Gray = 2 };
enum class TableViewCellAccessoryType { None = 0, DisclosureIndicator = 1, DetailDisclosureButton = 2, Checkmark = 3 };
enum class TableViewCellEditingStyle { None = 0, Delete = 1, Insert = 2 };

// One row of a table: a content view with a text label, a detail label and
// an image view (made when first asked for), an accessory at the right, and
// in editing mode a delete control at the left and a reorder control at the
// right. Cells are reused: a table keeps cells that scrolled away under their
// reuse identifier and hands them out again through
// TableView::dequeueReusableCellWithIdentifier.
class TableViewCell : public View {
public:
    TableViewCell(TableViewCellStyle style, std::string reuseIdentifier);
    explicit TableViewCell(const Rect& frame = Rect(0, 0, 320, 44));

    TableViewCellStyle style() const { return style_; }
    const std::string& reuseIdentifier() const { return reuseIdentifier_; }
    void setReuseIdentifier(std::string id) { reuseIdentifier_ = std::move(id); }
    // Called before the table hands the cell out again.
    virtual void prepareForReuse();

    View* contentView() const { return contentView_.get(); }
    Label* textLabel();
    Label* detailTextLabel();
    ImageView* imageView();

    View* backgroundView() const { return backgroundView_.get(); }
    void setBackgroundView(ViewRef view);
    View* selectedBackgroundView() const { return selectedBackgroundView_.get(); }
    void setSelectedBackgroundView(ViewRef view);

    TableViewCellAccessoryType accessoryType() const { return accessoryType_; }
    void setAccessoryType(TableViewCellAccessoryType type);
    View* accessoryView() const { return accessoryView_.get(); }
    void setAccessoryView(ViewRef view);
    TableViewCellAccessoryType editingAccessoryType() const { return editingAccessoryType_; }
    void setEditingAccessoryType(TableViewCellAccessoryType type);

    TableViewCellSelectionStyle selectionStyle() const { return selectionStyle_; }
    void setSelectionStyle(TableViewCellSelectionStyle style);
    bool isSelected() const { return selected_; }
    bool isHighlighted() const { return highlighted_; }
    void setSelected(bool selected) { setSelected(selected, false); }
    virtual void setSelected(bool selected, bool animated);
    void setHighlighted(bool highlighted) { setHighlighted(highlighted, false); }
    virtual void setHighlighted(bool highlighted, bool animated);

    bool isEditing() const { return editing_; }
    void setEditing(bool editing) { setEditing(editing, false); }
    virtual void setEditing(bool editing, bool animated);
    TableViewCellEditingStyle editingStyle() const { return editingStyle_; }
    bool showsReorderControl() const { return showsReorderControl_; }
    void setShowsReorderControl(bool on);
    bool shouldIndentWhileEditing() const { return shouldIndentWhileEditing_; }
    void setShouldIndentWhileEditing(bool on);
    // True while the red delete button of the row is shown.
    bool showingDeleteConfirmation() const { return deleteButton_ != nullptr; }

    // The table's view of the controls (for the table and for tests).
    View* editingControl() const { return editingControl_.get(); }
    View* reorderControl() const { return reorderControl_.get(); }
    Button* deleteConfirmationButton() const { return deleteButton_.get(); }

    void layoutSubviews() override;

    static constexpr Float kEditingControlWidth = 32;
    static constexpr Float kReorderControlWidth = 38;
    static constexpr Float kAccessoryWidth = 20;

private:
    friend class TableView;
    void commonInit();
    void refreshLabelColors();
    void refreshAccessory();
    // Set by the table before it shows the cell.
    void configureEditing(TableViewCellEditingStyle style, bool canMove, bool indent);
    void showDeleteConfirmation(const std::string& title, std::function<void()> onDelete);
    void hideDeleteConfirmation();
    void setEditingControlTap(std::function<void()> onTap) { onEditingControlTap_ = std::move(onTap); }
    void setSeparator(const Color& color, bool shown);

    TableViewCellStyle style_ = TableViewCellStyle::Default;
    std::string reuseIdentifier_;
    std::shared_ptr<View> contentView_;
    std::shared_ptr<Label> textLabel_;
    std::shared_ptr<Label> detailTextLabel_;
    std::shared_ptr<ImageView> imageView_;
    ViewRef backgroundView_;
    ViewRef selectedBackgroundView_;
    ViewRef accessoryView_;
    ViewRef standardAccessory_;
    ViewRef separator_;
    TableViewCellAccessoryType accessoryType_ = TableViewCellAccessoryType::None;
    TableViewCellAccessoryType editingAccessoryType_ = TableViewCellAccessoryType::None;
    TableViewCellSelectionStyle selectionStyle_ = TableViewCellSelectionStyle::Blue;
    bool selected_ = false;
    bool highlighted_ = false;
    bool editing_ = false;
    TableViewCellEditingStyle editingStyle_ = TableViewCellEditingStyle::None;
    bool showsReorderControl_ = false;
    bool canMove_ = false;
    bool shouldIndentWhileEditing_ = true;
    std::shared_ptr<Button> editingControl_;
    ViewRef reorderControl_;
    std::shared_ptr<Button> deleteButton_;
    std::function<void()> onEditingControlTap_;
};

}  // namespace ui
