#pragma once

#include "PromoboardSDK/service/PMSDKImageReply.h"
#include "PromoboardSDK/views/PMGradientLabel.h"
#include "PromoboardSDK/views/PMNotificationCellBackgroundView.h"
#include "PromoboardSDK/views/PMSDKLabelVerticalAlign.h"

#include "uikit/ImageView.h"
#include "uikit/Label.h"
#include "uikit/TableViewCell.h"

#include "graphics/Image.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

// One row of the notification list: a title, up to two lines of text, an
// icon on the left (types 2 and 3), and at the bottom right a type label
// with its small icon or a "sponsored" badge. Read rows are greyed, text and
// icon; unread ones carry the bar their background view draws.
//
// The cell fetches its pictures itself. The views are changed on the main
// thread only, and a picture is shown only while the address it answers is
// still the cell's for that picture: a cell reused for another notification
// ignores the answers meant for the one it showed before.
class PMSDKNotificationCell : public ui::TableViewCell {
public:
    enum : int32_t { kTypeNoPicture = 1, kTypeLargeIcon = 2, kTypeSmallIcon = 3 };
    static constexpr std::string_view kBottomImageTag = "bottomImage";
    static constexpr std::string_view kGrayImageTag = "grayImage";
    static constexpr ui::Float kLargeIconSide = 40;
    static constexpr ui::Float kSmallIconSide = 17;

    // The pictures a cell asks for, each with its own view.
    enum class Picture { Main, Gray, Bottom };

    // The reply for one picture the cell asked for: it knows which picture
    // and which address it answers (a folded answer comes without its tag);
    // a cell gone by the time the picture is decoded is left alone.
    class ImageReply final : public PMSDKImageReply {
    public:
        ImageReply(std::weak_ptr<PMSDKNotificationCell> cell, Picture picture, std::string url)
            : PMSDKImageReply(url, [cell = std::move(cell), picture, url](gfx::ImageRef image) {
                  if (auto self = cell.lock())
                      self->showPicture(picture, url, std::move(image));
              })
        {
        }
    };

    // The list's way of making a cell: the type and the table's bounds,
    // whose width the creation layout follows.
    static std::shared_ptr<PMSDKNotificationCell> initAFCellWithType(int32_t type, std::string reuseIdentifier,
                                                                     const ui::Rect& tableBounds);
    PMSDKNotificationCell(int32_t type, std::string reuseIdentifier, const ui::Rect& tableBounds);

    // Fits the widths and the bottom-right elements to the cell's bounds.
    void layoutSubviews() override;

    // Anything but true hides the badge; the list shows it itself.
    bool isSponsored() const { return isSponsored_; }
    void setIsSponsored(bool sponsored);
    // Greys (or blackens) the texts and redraws the background's bar; a read
    // row fetches its grey picture, or converts the icon it shows. Marking a
    // row unread leaves the picture as it is.
    bool isRead() const { return isRead_; }
    void setIsRead(bool read);
    // An address (empty for none) starts the download of the icon...
    const std::string& imageURL() const { return imageURL_; }
    void setImageURL(std::string url);
    // ... and of the small type icon.
    const std::string& imageBottomURL() const { return imageBottomURL_; }
    void setImageBottomURL(std::string url);
    // Only stored: the grey picture is fetched by setIsRead.
    const std::string& grayImageURL() const { return grayImageURL_; }
    void setGrayImageURL(std::string url) { grayImageURL_ = std::move(url); }

    // A decoded picture for the request of `url`; main thread only. Shown
    // only while `url` is still the cell's address for that picture.
    void showPicture(Picture picture, const std::string& url, gfx::ImageRef image);

    // ---- the views and values
    const std::shared_ptr<ui::Label>& lbl_title() const { return lbl_title_; }
    void setLbl_title(std::shared_ptr<ui::Label> label) { lbl_title_ = std::move(label); }
    const std::shared_ptr<PMSDKLabelVerticalAlign>& lbl_main() const { return lbl_main_; }
    void setLbl_main(std::shared_ptr<PMSDKLabelVerticalAlign> label) { lbl_main_ = std::move(label); }
    // Kept for the list; the cell never fills it.
    const ui::ViewRef& lbl_unread() const { return lbl_unread_; }
    void setLbl_unread(ui::ViewRef view) { lbl_unread_ = std::move(view); }
    const std::shared_ptr<PMGradientLabel>& lbl_sponsored() const { return lbl_sponsored_; }
    void setLbl_sponsored(std::shared_ptr<PMGradientLabel> label) { lbl_sponsored_ = std::move(label); }
    // Kept for the list; the background the cell draws is its backgroundView().
    const std::shared_ptr<PMNotificationCellBackgroundView>& bgView() const { return bgView_; }
    void setBgView(std::shared_ptr<PMNotificationCellBackgroundView> view) { bgView_ = std::move(view); }
    const std::shared_ptr<ui::Label>& lbl_type_label() const { return lbl_type_label_; }
    void setLbl_type_label(std::shared_ptr<ui::Label> label) { lbl_type_label_ = std::move(label); }
    const std::shared_ptr<ui::ImageView>& img_type() const { return img_type_; }
    void setImg_type(std::shared_ptr<ui::ImageView> view) { img_type_ = std::move(view); }
    // Null in type 1.
    const std::shared_ptr<ui::ImageView>& img_main() const { return img_main_; }
    void setImg_main(std::shared_ptr<ui::ImageView> view) { img_main_ = std::move(view); }
    int32_t cellType() const { return cellType_; }
    void setCellType(int32_t type) { cellType_ = type; }
    int32_t notificationID() const { return notificationID_; }
    void setNotificationID(int32_t id) { notificationID_ = id; }
    // The table's bounds until the first layout, then the cell's own.
    const ui::Rect& parentBounds() const { return parentBounds_; }

private:
    void buildSubviews();
    void layoutBottomRight(ui::Float width, ui::Float height);
    void requestPicture(Picture picture, const std::string& url);
    // Greys the picture off the main thread, then shows it as the icon's
    // if `url` is still the icon's address.
    void showInGrey(gfx::ImageRef image, const std::string& url);
    void showIcon(const gfx::ImageRef& image);
    const std::string& urlOf(Picture picture) const;

    int32_t cellType_;
    ui::Rect parentBounds_;
    std::shared_ptr<ui::Label> lbl_title_;
    std::shared_ptr<PMSDKLabelVerticalAlign> lbl_main_;
    ui::ViewRef lbl_unread_;
    std::shared_ptr<PMGradientLabel> lbl_sponsored_;
    std::shared_ptr<PMNotificationCellBackgroundView> bgView_;
    std::shared_ptr<ui::Label> lbl_type_label_;
    std::shared_ptr<ui::ImageView> img_type_;
    std::shared_ptr<ui::ImageView> img_main_;
    int32_t notificationID_ = 0;
    bool isSponsored_ = false;
    bool isRead_ = false;
    std::string imageURL_;
    std::string grayImageURL_;
    std::string imageBottomURL_;
};
