#pragma once

#include "services/DesktopEntry.h"

#include "uikit/ActionSheet.h"
#include "uikit/View.h"

#include "foundation/URL.h"
#include "foundation/Value.h"

#include <memory>
#include <string>
#include <vector>

namespace svc {

class DocumentInteractionController;

class DocumentInteractionControllerDelegate {
public:
    virtual ~DocumentInteractionControllerDelegate() = default;
    // The open-in menu went without a choice.
    virtual void documentInteractionControllerDidDismissOpenInMenu(DocumentInteractionController& /*controller*/) {}
    // The file was handed to the application (its desktop entry's id).
    virtual void documentInteractionControllerDidEndSendingToApplication(DocumentInteractionController& /*controller*/,
                                                                         const std::string& /*application*/)
    {
    }
};

// The open-in menu for one file: the desktop's applications that take the
// file's document type (their entries name it in X-Kestrova-Types=), and,
// for a type that is a kind of a MIME type (`setConformsToMIMEType`), those
// taking that MIME type too. A choice starts the application with the file
// and does not wait for it.
class DocumentInteractionController : public ui::ActionSheetDelegate,
                                      public std::enable_shared_from_this<DocumentInteractionController> {
public:
    static std::shared_ptr<DocumentInteractionController> interactionControllerWithURL(fnd::URL fileURL);
    explicit DocumentInteractionController(fnd::URL fileURL) : url_(std::move(fileURL)) {}

    const fnd::URL& URL() const { return url_; }
    const std::string& UTI() const { return uti_; }
    void setUTI(std::string uti) { uti_ = std::move(uti); }
    const std::string& conformsToMIMEType() const { return mimeType_; }
    void setConformsToMIMEType(std::string mimeType) { mimeType_ = std::move(mimeType); }
    // Kept for the receiving application; the desktop has no channel to pass it.
    const fnd::Value& annotation() const { return annotation_; }
    void setAnnotation(fnd::Value annotation) { annotation_ = std::move(annotation); }
    std::shared_ptr<DocumentInteractionControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<DocumentInteractionControllerDelegate> delegate) { delegate_ = std::move(delegate); }

    // The applications the menu offers, in menu order.
    std::vector<DesktopEntry> applications() const;
    // Shows the menu over `view`; NO (nothing shown) when no application
    // takes the file.
    bool presentOpenInMenuFromRect(const ui::Rect& rect, ui::View* view, bool animated);
    void dismissMenuAnimated(bool animated);

    void actionSheetClickedButtonAtIndex(ui::ActionSheet& sheet, int buttonIndex) override;

private:
    fnd::URL url_;
    std::string uti_, mimeType_;
    fnd::Value annotation_;
    std::weak_ptr<DocumentInteractionControllerDelegate> delegate_;
    std::vector<DesktopEntry> offered_;
    std::shared_ptr<ui::ActionSheet> menu_;
};

}  // namespace svc
