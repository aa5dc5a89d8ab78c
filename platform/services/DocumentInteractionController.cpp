#include "services/DocumentInteractionController.h"

#include "services/ChildProgram.h"

#include "foundation/Log.h"

#include <algorithm>

namespace svc {

namespace {

bool lists(const std::vector<std::string>& items, const std::string& item)
{
    return !item.empty() && std::find(items.begin(), items.end(), item) != items.end();
}

}  // namespace

std::shared_ptr<DocumentInteractionController>
DocumentInteractionController::interactionControllerWithURL(fnd::URL fileURL)
{
    return std::make_shared<DocumentInteractionController>(std::move(fileURL));
}

std::vector<DesktopEntry> DocumentInteractionController::applications() const
{
    std::vector<DesktopEntry> offered;
    for (DesktopEntry& entry : desktopApplications())
        if (lists(entry.documentTypes, uti_) || lists(entry.mimeTypes, mimeType_))
            offered.push_back(std::move(entry));
    return offered;
}

bool DocumentInteractionController::presentOpenInMenuFromRect(const ui::Rect& /*rect*/, ui::View* view,
                                                              bool /*animated*/)
{
    if (!view || !url_.filePath())
        return false;
    offered_ = applications();
    if (offered_.empty())
        return false;
    std::vector<std::string> names;
    for (const DesktopEntry& entry : offered_)
        names.push_back(entry.name);
    menu_ = ui::ActionSheet::create("Open in", weak_from_this(), "Cancel", {}, names);
    menu_->showInView(view);
    return true;
}

void DocumentInteractionController::dismissMenuAnimated(bool animated)
{
    if (auto menu = std::exchange(menu_, nullptr))
        menu->dismissWithClickedButtonIndex(menu->cancelButtonIndex(), animated);
}

void DocumentInteractionController::actionSheetClickedButtonAtIndex(ui::ActionSheet& sheet, int buttonIndex)
{
    menu_ = nullptr;
    auto self = shared_from_this();  // the delegate may let this controller go
    const int first = sheet.firstOtherButtonIndex();
    const int chosen = buttonIndex - first;
    if (buttonIndex == sheet.cancelButtonIndex() || first < 0 || chosen < 0 || chosen >= int(offered_.size())) {
        if (auto d = delegate())
            d->documentInteractionControllerDidDismissOpenInMenu(*this);
        return;
    }
    const DesktopEntry& entry = offered_[size_t(chosen)];
    fnd::Result<pid_t> started = ChildProgram::start(entry.commandForFile(*url_.filePath()));
    if (!started) {
        fnd::log("the application " + entry.id + " did not start: " + started.error().localizedDescription());
        if (auto d = delegate())
            d->documentInteractionControllerDidDismissOpenInMenu(*this);
        return;
    }
    if (auto d = delegate())
        d->documentInteractionControllerDidEndSendingToApplication(*this, entry.id);
}

}  // namespace svc
