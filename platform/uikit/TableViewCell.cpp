#include "uikit/TableViewCell.h"

#include "uikit/Animator.h"
#include "uikit/DrawnView.h"

#include "graphics/Path.h"

#include <algorithm>
#include <cmath>

namespace ui {

namespace {

const Color kSelectionBlue = Color::rgba(0.02f, 0.44f, 0.89f, 1);
const Color kSelectionGray = Color::gray(0.75f);
const Color kDetailBlue = Color::rgba(0.22f, 0.33f, 0.53f, 1);
const Color kCheckBlue = Color::rgba(0.20f, 0.31f, 0.52f, 1);

void drawChevron(gfx::BitmapContext& ctx, const Rect& b, const Color& c)
{
    const Float cx = b.midX(), cy = b.midY();
    ctx.setStrokeColor(c);
    ctx.setLineWidth(3);
    ctx.beginPath();
    ctx.moveTo(cx - 3, cy - 5);
    ctx.addLineTo(cx + 2, cy);
    ctx.addLineTo(cx - 3, cy + 5);
    ctx.strokePath();
}

void drawCheckmark(gfx::BitmapContext& ctx, const Rect& b, const Color& c)
{
    const Float cx = b.midX(), cy = b.midY();
    ctx.setStrokeColor(c);
    ctx.setLineWidth(3);
    ctx.beginPath();
    ctx.moveTo(cx - 7, cy);
    ctx.addLineTo(cx - 2, cy + 5);
    ctx.addLineTo(cx + 7, cy - 7);
    ctx.strokePath();
}

ViewRef makeAccessory(TableViewCellAccessoryType type)
{
    const Rect frame(0, 0, TableViewCell::kAccessoryWidth, 20);
    switch (type) {
    case TableViewCellAccessoryType::None: return nullptr;
    case TableViewCellAccessoryType::DisclosureIndicator:
        return std::make_shared<DrawnView>(
            frame, [](gfx::BitmapContext& c, const Rect& b) { drawChevron(c, b, Color::gray(0.5f)); });
    case TableViewCellAccessoryType::Checkmark:
        return std::make_shared<DrawnView>(
            frame, [](gfx::BitmapContext& c, const Rect& b) { drawCheckmark(c, b, kCheckBlue); });
    case TableViewCellAccessoryType::DetailDisclosureButton:
        return std::make_shared<DrawnView>(Rect(0, 0, 29, 29), [](gfx::BitmapContext& c, const Rect& b) {
            c.setFillColor(kSelectionBlue);
            c.fillEllipseInRect(b.insetBy(2, 2));
            drawChevron(c, b.offsetBy(1, 0), Color::white());
        });
    }
    return nullptr;
}

}  // namespace

TableViewCell::TableViewCell(TableViewCellStyle style, std::string reuseIdentifier)
    : View(Rect(0, 0, 320, 44)), style_(style), reuseIdentifier_(std::move(reuseIdentifier))
{
    commonInit();
}

TableViewCell::TableViewCell(const Rect& frame) : View(frame) { commonInit(); }

void TableViewCell::commonInit()
{
    setBackgroundColor(Color::white());
    setClipsToBounds(true);
    contentView_ = std::make_shared<View>(bounds());
    contentView_->setBackgroundColor(Color::clear());
    addSubview(contentView_);
    separator_ = std::make_shared<View>(Rect(0, bounds().height() - 1, bounds().width(), 1));
    separator_->setBackgroundColor(Color::gray(0.88f));
    separator_->setUserInteractionEnabled(false);
    addSubview(separator_);
}

Label* TableViewCell::textLabel()
{
    if (!textLabel_) {
        textLabel_ = std::make_shared<Label>(Rect());
        textLabel_->setBackgroundColor(Color::clear());
        textLabel_->setFont(Font::boldSystemFont(style_ == TableViewCellStyle::Value2 ? 12 : 18));
        textLabel_->setHighlightedTextColor(Color::white());
        if (style_ == TableViewCellStyle::Value2) {
            textLabel_->setTextColor(kDetailBlue);
            textLabel_->setTextAlignment(TextAlignment::Right);
        }
        contentView_->addSubview(textLabel_);
        setNeedsLayout();
    }
    return textLabel_.get();
}

Label* TableViewCell::detailTextLabel()
{
    if (style_ == TableViewCellStyle::Default)
        return nullptr;  // the default style has no detail text, as on the platform
    if (!detailTextLabel_) {
        detailTextLabel_ = std::make_shared<Label>(Rect());
        detailTextLabel_->setBackgroundColor(Color::clear());
        detailTextLabel_->setHighlightedTextColor(Color::white());
        switch (style_) {
        case TableViewCellStyle::Value1:
            detailTextLabel_->setFont(Font::systemFont(17));
            detailTextLabel_->setTextColor(kDetailBlue);
            detailTextLabel_->setTextAlignment(TextAlignment::Right);
            break;
        case TableViewCellStyle::Value2: detailTextLabel_->setFont(Font::boldSystemFont(15)); break;
        default:
            detailTextLabel_->setFont(Font::systemFont(14));
            detailTextLabel_->setTextColor(Color::gray(0.5f));
            break;
        }
        contentView_->addSubview(detailTextLabel_);
        setNeedsLayout();
    }
    return detailTextLabel_.get();
}

ImageView* TableViewCell::imageView()
{
    if (!imageView_) {
        imageView_ = std::make_shared<ImageView>(Rect());
        contentView_->addSubview(imageView_);
        setNeedsLayout();
    }
    return imageView_.get();
}

void TableViewCell::prepareForReuse()
{
    setSelected(false, false);
    setHighlighted(false, false);
    hideDeleteConfirmation();
}

void TableViewCell::setBackgroundView(ViewRef view)
{
    if (backgroundView_)
        backgroundView_->removeFromSuperview();
    backgroundView_ = std::move(view);
    if (backgroundView_)
        insertSubview(backgroundView_, 0);
    setNeedsLayout();
}

void TableViewCell::setSelectedBackgroundView(ViewRef view)
{
    if (selectedBackgroundView_)
        selectedBackgroundView_->removeFromSuperview();
    selectedBackgroundView_ = std::move(view);
    setNeedsLayout();
    if (selectedBackgroundView_ && (selected_ || highlighted_))
        insertSubviewBelow(selectedBackgroundView_, contentView_.get());
}

void TableViewCell::setAccessoryType(TableViewCellAccessoryType type)
{
    accessoryType_ = type;
    refreshAccessory();
}

void TableViewCell::setEditingAccessoryType(TableViewCellAccessoryType type)
{
    editingAccessoryType_ = type;
    refreshAccessory();
}

void TableViewCell::setAccessoryView(ViewRef view)
{
    // A reused cell may be handed the view another cell showed, and that
    // cell later another view: the old accessory goes only from this cell,
    // never from the cell that has taken it since.
    if (accessoryView_ && accessoryView_ != view && accessoryView_->superview() == this)
        accessoryView_->removeFromSuperview();
    accessoryView_ = std::move(view);
    refreshAccessory();
}

void TableViewCell::refreshAccessory()
{
    if (standardAccessory_) {
        standardAccessory_->removeFromSuperview();
        standardAccessory_.reset();
    }
    if (accessoryView_) {
        if (accessoryView_->superview() != this)
            addSubview(accessoryView_);
    } else {
        standardAccessory_ = makeAccessory(editing_ ? editingAccessoryType_ : accessoryType_);
        if (standardAccessory_) {
            standardAccessory_->setUserInteractionEnabled(false);
            addSubview(standardAccessory_);
        }
    }
    setNeedsLayout();
}

void TableViewCell::setSelectionStyle(TableViewCellSelectionStyle style)
{
    selectionStyle_ = style;
    if (selectedBackgroundView_ && !selectedBackgroundView_->superview())
        return;
    refreshLabelColors();
}

void TableViewCell::refreshLabelColors()
{
    const bool lit = (selected_ || highlighted_) && selectionStyle_ != TableViewCellSelectionStyle::None;
    if (textLabel_)
        textLabel_->setHighlighted(lit);
    if (detailTextLabel_)
        detailTextLabel_->setHighlighted(lit);
    if (lit) {
        if (!selectedBackgroundView_) {
            selectedBackgroundView_ = std::make_shared<View>(bounds());
            selectedBackgroundView_->setUserInteractionEnabled(false);
        }
        selectedBackgroundView_->setBackgroundColor(
            selectionStyle_ == TableViewCellSelectionStyle::Gray ? kSelectionGray : kSelectionBlue);
        if (selectedBackgroundView_->superview() != this)
            insertSubviewBelow(selectedBackgroundView_, contentView_.get());
        selectedBackgroundView_->setAlpha(1);
        selectedBackgroundView_->setFrame(bounds());
    }
}

void TableViewCell::setSelected(bool selected, bool animated)
{
    const bool was = selected_ || highlighted_;
    selected_ = selected;
    const bool lit = selected_ || highlighted_;
    if (lit) {
        refreshLabelColors();
        return;
    }
    if (!was)
        return;
    refreshLabelColors();
    // Deselecting with animation fades the selection out.
    if (selectedBackgroundView_ && selectedBackgroundView_->superview() == this) {
        ViewRef bg = selectedBackgroundView_;
        if (animated && Animator::instance().enabled()) {
            auto weak = weakSelf<TableViewCell>();
            View::animate(
                0.3, [bg] { bg->setAlpha(0); },
                [bg, weak](bool) {
                    auto self = weak.lock();
                    if (self && !self->selected_ && !self->highlighted_ && bg->superview() == self.get())
                        bg->removeFromSuperview();
                    bg->setAlpha(1);
                });
        } else {
            bg->removeFromSuperview();
        }
    }
}

void TableViewCell::setHighlighted(bool highlighted, bool /*animated*/)
{
    if (highlighted_ == highlighted)
        return;
    highlighted_ = highlighted;
    if (highlighted_) {
        refreshLabelColors();
    } else if (!selected_) {
        refreshLabelColors();
        if (selectedBackgroundView_ && selectedBackgroundView_->superview() == this)
            selectedBackgroundView_->removeFromSuperview();
    }
}

void TableViewCell::setShowsReorderControl(bool on)
{
    showsReorderControl_ = on;
    setEditing(editing_, false);
}

void TableViewCell::setShouldIndentWhileEditing(bool on)
{
    shouldIndentWhileEditing_ = on;
    setNeedsLayout();
}

void TableViewCell::configureEditing(TableViewCellEditingStyle style, bool canMove, bool indent)
{
    editingStyle_ = style;
    canMove_ = canMove;
    shouldIndentWhileEditing_ = indent;
}

void TableViewCell::setEditing(bool editing, bool animated)
{
    const bool changed = editing_ != editing;
    editing_ = editing;
    if (!editing)
        hideDeleteConfirmation();
    const bool wantsControl = editing && editingStyle_ != TableViewCellEditingStyle::None;
    if (wantsControl && !editingControl_) {
        editingControl_ = std::make_shared<Button>(Rect(0, 0, kEditingControlWidth, 44));
        const bool insert = editingStyle_ == TableViewCellEditingStyle::Insert;
        auto glyph = std::make_shared<DrawnView>(
            Rect(0, 0, kEditingControlWidth, 44), [insert](gfx::BitmapContext& c, const Rect& b) {
                const Rect circle(b.midX() - 10, b.midY() - 10, 20, 20);
                c.setFillColor(insert ? Color::rgba(0.2f, 0.7f, 0.2f, 1) : Color::rgba(0.85f, 0.1f, 0.1f, 1));
                c.fillEllipseInRect(circle);
                c.setFillColor(Color::white());
                c.fillRect(Rect(circle.midX() - 6, circle.midY() - 1.5f, 12, 3));
                if (insert)
                    c.fillRect(Rect(circle.midX() - 1.5f, circle.midY() - 6, 3, 12));
            });
        glyph->setUserInteractionEnabled(false);
        editingControl_->addSubview(glyph);
        editingControl_->setAccessibilityLabel(insert ? "Insert" : "Delete control");
        auto weak = weakSelf<TableViewCell>();
        editingControl_->addAction(
            [weak](Control*, const Event*) {
                auto self = weak.lock();
                if (self && self->onEditingControlTap_)
                    self->onEditingControlTap_();
            },
            ControlEventTouchUpInside);
        addSubview(editingControl_);
    } else if (!wantsControl && editingControl_) {
        editingControl_->removeFromSuperview();
        editingControl_.reset();
    }
    const bool wantsReorder = editing && (canMove_ || showsReorderControl_);
    if (wantsReorder && !reorderControl_) {
        reorderControl_ =
            std::make_shared<DrawnView>(Rect(0, 0, kReorderControlWidth, 44), [](gfx::BitmapContext& c, const Rect& b) {
                c.setFillColor(Color::gray(0.6f));
                for (int i = -1; i <= 1; ++i)
                    c.fillRect(Rect(b.midX() - 9, b.midY() + Float(i) * 5 - 1, 18, 2));
            });
        reorderControl_->setAccessibilityLabel("Reorder control");
        addSubview(reorderControl_);
    } else if (!wantsReorder && reorderControl_) {
        reorderControl_->removeFromSuperview();
        reorderControl_.reset();
    }
    if (changed)
        refreshAccessory();
    if (animated && changed && Animator::instance().enabled()) {
        View::animate(0.3, [this] { layoutSubviews(); });
    } else {
        setNeedsLayout();
    }
}

void TableViewCell::showDeleteConfirmation(const std::string& title, std::function<void()> onDelete)
{
    hideDeleteConfirmation();
    const Font font = Font::boldSystemFont(14);
    deleteButton_ = std::make_shared<Button>(Rect(0, 0, 64, 30));
    deleteButton_->setTitle(title.empty() ? "Delete" : title);
    deleteButton_->setTitleColor(Color::white());
    deleteButton_->titleLabel()->setFont(font);
    deleteButton_->setBackgroundColor(Color::rgba(0.85f, 0.1f, 0.1f, 1));
    deleteButton_->layer().setCornerRadius(5);
    deleteButton_->setContentEdgeInsets(EdgeInsets{0, 8, 0, 8});
    const Size s = deleteButton_->sizeThatFits(Size{200, 30});
    deleteButton_->setBounds(Rect(0, 0, std::max<Float>(64, s.width + 16), 30));
    deleteButton_->addAction([onDelete](Control*, const Event*) { onDelete(); }, ControlEventTouchUpInside);
    addSubview(deleteButton_);
    if (editingControl_)
        editingControl_->setTransform(AffineTransform::makeRotation(Float(-M_PI / 2)));
    setNeedsLayout();
    layoutIfNeeded();
}

void TableViewCell::hideDeleteConfirmation()
{
    if (!deleteButton_)
        return;
    deleteButton_->removeFromSuperview();
    deleteButton_.reset();
    if (editingControl_)
        editingControl_->setTransform(AffineTransform());
    setNeedsLayout();
}

void TableViewCell::setSeparator(const Color& color, bool shown)
{
    separator_->setBackgroundColor(color);
    separator_->setHidden(!shown);
}

void TableViewCell::layoutSubviews()
{
    const Rect b = bounds();
    Float left = 0, right = b.width();
    if (backgroundView_)
        backgroundView_->setFrame(b);
    if (selectedBackgroundView_)
        selectedBackgroundView_->setFrame(b);
    separator_->setFrame(Rect(0, b.height() - 1, b.width(), 1));
    bringSubviewToFront(separator_.get());
    if (editingControl_) {
        editingControl_->setCenter(Point{kEditingControlWidth / 2, b.height() / 2});
        editingControl_->setBounds(Rect(0, 0, kEditingControlWidth, b.height()));
        if (shouldIndentWhileEditing_)
            left = kEditingControlWidth;
    }
    if (reorderControl_) {
        right -= kReorderControlWidth;
        reorderControl_->setFrame(Rect(right, 0, kReorderControlWidth, b.height()));
    }
    View* accessory = accessoryView_ ? accessoryView_.get() : standardAccessory_.get();
    if (accessory && !(editing_ && reorderControl_ && !accessoryView_)) {
        const Size s = accessory->bounds().size;
        right -= 10;
        accessory->setFrame(Rect(right - s.width, std::round((b.height() - s.height) / 2), s.width, s.height));
        accessory->setHidden(deleteButton_ != nullptr);
        right -= s.width;
    }
    if (deleteButton_) {
        const Size s = deleteButton_->bounds().size;
        deleteButton_->setFrame(
            Rect(b.width() - 10 - s.width, std::round((b.height() - s.height) / 2), s.width, s.height));
        right = std::min(right, b.width() - 20 - s.width);
    }
    contentView_->setFrame(Rect(left, 0, std::max<Float>(0, right - left), b.height() - 1));

    // The standard labels and image in the content view.
    const Rect c = contentView_->bounds();
    Float x = 10;
    if (imageView_ && imageView_->image()) {
        const Size is = imageView_->image()->size();
        const Float h = std::min(is.height, c.height());
        const Float w = is.height > 0 ? is.width * h / is.height : 0;
        imageView_->setFrame(Rect(0, std::round((c.height() - h) / 2), w, h));
        x = w + 10;
    } else if (imageView_) {
        imageView_->setFrame(Rect());
    }
    const Float width = std::max<Float>(0, c.width() - x - 10);
    switch (style_) {
    case TableViewCellStyle::Default:
        if (textLabel_)
            textLabel_->setFrame(Rect(x, 0, width, c.height()));
        break;
    case TableViewCellStyle::Value1: {
        Float detailWidth = 0;
        if (detailTextLabel_ && !detailTextLabel_->text().empty())
            detailWidth = std::min(width / 2, detailTextLabel_->sizeThatFits(Size{width, c.height()}).width);
        if (textLabel_)
            textLabel_->setFrame(Rect(x, 0, std::max<Float>(0, width - detailWidth - 8), c.height()));
        if (detailTextLabel_)
            detailTextLabel_->setFrame(Rect(x + width - detailWidth, 0, detailWidth, c.height()));
        break;
    }
    case TableViewCellStyle::Value2:
        if (textLabel_)
            textLabel_->setFrame(Rect(x, 0, 67, c.height()));
        if (detailTextLabel_)
            detailTextLabel_->setFrame(Rect(x + 73, 0, std::max<Float>(0, width - 73), c.height()));
        break;
    case TableViewCellStyle::Subtitle:
        if (textLabel_)
            textLabel_->setFrame(Rect(x, 2, width, c.height() * 0.55f));
        if (detailTextLabel_)
            detailTextLabel_->setFrame(Rect(x, c.height() * 0.55f, width, c.height() * 0.4f));
        break;
    }
}

}  // namespace ui
