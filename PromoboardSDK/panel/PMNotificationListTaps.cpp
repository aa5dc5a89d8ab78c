// The store as the panel's table: the rows, their look, and what a tap does.

#include "PromoboardSDK/client/PMPromoBoardNotificationTableDelegate.h"

#include "PromoboardSDK/client/PMPBEventTracker.h"
#include "PromoboardSDK/client/PMPromoBoardSDK.h"
#include "PromoboardSDK/panel/PMPBWebView.h"
#include "PromoboardSDK/panel/PMSDKAlertViewPrompt.h"
#include "PromoboardSDK/panel/PMSDKiTunesOpener.h"
#include "PromoboardSDK/service/PMSDKConfig.h"
#include "PromoboardSDK/service/PMSDKDeviceIntrospection.h"
#include "PromoboardSDK/service/PMSDKImageReply.h"
#include "PromoboardSDK/service/PMServiceValues.h"
#include "PromoboardSDK/service/PMTranslator.h"
#include "PromoboardSDK/views/PMSDKNotificationCell.h"

#include "services/AppStoreHost.h"

#include "foundation/DispatchQueue.h"
#include "foundation/NotificationCenter.h"
#include "foundation/RunLoop.h"
#include "foundation/Settings.h"
#include "foundation/StringUtils.h"

using Store = PMPromoBoardNotificationTableDelegate;

namespace {

// A custom action with variables runs once the tap's own work is done.
constexpr double kCustomActionDelay = 0.5;
// What follows the store's host in the address of an application's review page.
constexpr std::string_view kReviewPagePath = "/WebObjects/MZStore.woa/wa/viewContentsUserReviews?type";
constexpr std::string_view kMoreArrowPath = "sdk/ios/moreArrow.png";

std::string word(std::string_view key) { return PMTranslator::sharedInstance().localizedStringForKey(key); }

// What a row shows, copied under the list's lock.
struct RowLook {
    PMSDKNotificationRef record;
    int identifier = 0;
    int type = 0;
    bool sponsored = false;
    std::string title, text, imageURL, grayImageURL;
    int useSmallIcon = 0;
};

int32_t cellTypeFor(const RowLook& row)
{
    if (row.imageURL.empty())
        return PMSDKNotificationCell::kTypeNoPicture;
    return row.useSmallIcon == 0 ? PMSDKNotificationCell::kTypeLargeIcon : PMSDKNotificationCell::kTypeSmallIcon;
}

void showMoreArrow(PMSDKNotificationCell& cell)
{
    cell.lbl_type_label()->setText(word("MORE"));
    cell.setImageBottomURL(PMSDKStaticImageURL(kMoreArrowPath));
    cell.lbl_type_label()->setHidden(false);
    cell.img_type()->setHidden(false);
}

void showSponsoredOnly(PMSDKNotificationCell& cell)
{
    cell.lbl_sponsored()->setHidden(false);
    cell.lbl_type_label()->setHidden(true);
    cell.img_type()->setHidden(true);
}

// The bottom-right corner: the service's own label or picture, else by type.
void decorate(PMSDKNotificationCell& cell, int type, const fnd::Value& raw)
{
    const auto sponsoredLabel = pm_values::text(raw["sponsoredLabel"]);
    const auto typeLabel = pm_values::text(raw["typeLabel"]);
    const auto typeImage = pm_values::text(raw["typeImage"]);
    if (sponsoredLabel) {
        if (const auto& label = cell.lbl_sponsored()->label())
            label->setText(*sponsoredLabel);
        showSponsoredOnly(cell);
    }
    if (typeLabel) {
        cell.setImageBottomURL(*typeLabel);
        cell.lbl_type_label()->setHidden(false);
        cell.lbl_sponsored()->setHidden(true);
    }
    if (typeImage) {
        cell.setImageBottomURL(*typeImage);
        cell.img_type()->setHidden(false);
        cell.lbl_sponsored()->setHidden(true);
    }
    if (sponsoredLabel || typeImage)
        return;
    switch (type) {
    case 2:
    case 3:
    case 5:
    case 8: showMoreArrow(cell); return;
    case PMSDKNotification::kSponsoredType:
    case PMSDKNotification::kRecommendationType: showSponsoredOnly(cell); return;
    default:
        if (!raw["target_appid"].isNull() || !raw["url"].isNull()) {
            showMoreArrow(cell);
            return;
        }
        cell.lbl_type_label()->setText("");
        cell.img_type()->setHidden(true);
    }
}

// "scheme:" of an address that names another application, or nothing for a
// web address (also one without "://").
std::optional<std::string> applicationScheme(const std::string& address)
{
    if (fnd::containsString(address, "http://") || fnd::containsString(address, "https://"))
        return std::nullopt;
    const size_t separator = address.find("://");
    if (separator == std::string::npos)
        return std::nullopt;
    return address.substr(0, separator + 1);
}

bool isReviewPage(const std::string& address)
{
    const std::string host = fnd::Settings::shared().string(svc::kAppStoreHostSetting);
    return !host.empty() && fnd::containsString(address, host + std::string(kReviewPagePath));
}

bool isOwnScheme(std::string scheme)
{
    scheme.pop_back();  // the ":"
    const auto own = PMSDKDeviceIntrospection::appURLSchemes();
    return std::find(own.begin(), own.end(), scheme) != own.end();
}

void showOneButtonAlert(std::string title, std::string message, std::weak_ptr<ui::AlertViewDelegate> delegate,
                        std::string button)
{
    fnd::DispatchQueue::main()->async([=] { ui::AlertView::create(title, message, delegate, button)->show(); });
}

void markRead(const PMSDKNotificationRef& record, ui::TableView& tableView,
              const std::optional<ui::IndexPath>& indexPath)
{
    record->setIsRead(true);
    if (!indexPath)
        return;
    if (auto cell = std::dynamic_pointer_cast<PMSDKNotificationCell>(tableView.cellForRowAtIndexPath(*indexPath)))
        cell->setIsRead(true);
}

}  // namespace

int Store::numberOfSectionsInTableView(ui::TableView&) { return 1; }

int Store::tableViewNumberOfRowsInSection(ui::TableView&, int)
{
    return withNotifications([](const auto& list) { return static_cast<int>(list.size()); });
}

ui::Float Store::tableViewHeightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&)
{
    return PMSDKConfig::floatFromKey("kPMCellHeight");
}

bool Store::tableViewCanEditRowAtIndexPath(ui::TableView&, const ui::IndexPath&) { return false; }

std::shared_ptr<ui::TableViewCell> Store::tableViewCellForRowAtIndexPath(ui::TableView& tableView,
                                                                         const ui::IndexPath& indexPath)
{
    // The fields are read under the list's lock; the cell is filled outside
    // it, since filling starts picture requests.
    RowLook row;
    fnd::Value raw;
    withNotifications([&](const auto& list) {
        if (indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= list.size())
            return;
        const PMSDKNotificationRef& record = list[indexPath.row];
        row = RowLook{record,
                      record->notificationID,
                      record->notificationType,
                      record->isSponsored != 0,
                      record->titleFinal,
                      record->contentFinal,
                      record->image_url,
                      record->gray_image_url,
                      record->useSmallIcon};
        raw = record->rawJson();
    });
    if (!row.record)  // the list shrank since the table counted it
        return std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, std::string());

    const int32_t type = cellTypeFor(row);
    const std::string identifier = "AFcellType" + std::to_string(type);
    auto cell =
        std::dynamic_pointer_cast<PMSDKNotificationCell>(tableView.dequeueReusableCellWithIdentifier(identifier));
    if (!cell)
        cell = PMSDKNotificationCell::initAFCellWithType(type, identifier, tableView.bounds());
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    cell->setCellType(type);
    cell->setNotificationID(row.identifier);
    cell->setIsSponsored(row.sponsored);
    cell->lbl_title()->setText(row.title);
    cell->lbl_main()->setText(row.text);
    // A reused cell forgets the last row's pictures before this row's corner
    // asks for its own.
    cell->setImageURL("");
    cell->setImageBottomURL("");
    decorate(*cell, row.type, raw);
    cell->setIsRead(row.record->isRead());
    if (!row.imageURL.empty())
        cell->setImageURL(row.imageURL);
    if (!row.grayImageURL.empty())
        cell->setGrayImageURL(row.grayImageURL);
    updateAndSetPRINTED(row.record);
    return cell;
}

void Store::tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath)
{
    PMSDKNotificationRef record;
    int type = 0;
    withNotifications([&](const auto& list) {
        if (indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= list.size())
            return;
        record = list[indexPath.row];
        // The service's "action" decides the tap and stays the record's type.
        if (const auto action = pm_values::integer(record->rawValue("action")))
            record->notificationType = static_cast<int>(*action);
        type = record->notificationType;
    });
    if (!record)  // the list shrank since the table counted it
        return;
    // No lock is held from here on: marking read saves through the store's
    // files, and the posts below wait for the main thread's observers.
    const int identifier = record->notificationID;
    const fnd::Value raw = record->rawJson();
    bool actionPerformed = false;
    switch (type) {
    case 1:
    case 4:
    case 6:
    case 7:
        showPrompt(PMSDKAlertViewPrompt::initWithTitle("", word("PROMPT_OPEN_APPSTORE"),
                                                       PMSDKAlertViewPrompt::kStoreAction, word("NO"), word("YES"),
                                                       record, pm_values::text(raw["url"]).value_or(""), std::nullopt),
                   identifier);
        break;
    case 2:
    case 3:
    case 5:
    case 9:
        // Ended here, or read once its page shows.
        if (openAddress(record, type, raw, tableView, indexPath) != Opening::Elsewhere)
            return;
        break;
    case 8: postToPanel(kOpenFeedbackFormNotification); break;
    case 11: actionPerformed = runCustomAction(raw); break;
    default: break;
    }
    markOpened(record, tableView, indexPath);
    if (actionPerformed)
        PMPromoBoardSDK::closeNotifications();
}

void Store::markOpened(const PMSDKNotificationRef& record, ui::TableView& tableView,
                       const std::optional<ui::IndexPath>& indexPath)
{
    if (!record->isTest()) {
        markRead(record, tableView, indexPath);
        post(kMarkAsReadCheckNotification);
        PMPBEventTracker::addEvent(PMPBEventTracker::kOpened, record->notificationID);
    }
    postCounterUpdate();
}

void Store::markOpenedOnceShown(const PMSDKNotificationRef& tapped, ui::TableView& tableView)
{
    // A load may have replaced the record or moved its row while the page
    // came: the mark goes to the row that shows that notification now.
    PMSDKNotificationRef record = tapped;
    std::optional<ui::IndexPath> row;
    withNotifications([&](const auto& list) {
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i]->notificationID == tapped->notificationID) {
                record = list[i];
                row = ui::IndexPath::forRow(static_cast<int>(i), 0);
                return;
            }
    });
    markOpened(record, tableView, row);
}

Store::Opening Store::openAddress(const PMSDKNotificationRef& record, int type, const fnd::Value& raw,
                                  ui::TableView& tableView, const ui::IndexPath& indexPath)
{
    const std::string address =
        PMSDKNotification::replaceVariables(pm_values::text(raw["url"]).value_or(""), record.get());
    const auto scheme = applicationScheme(address);
    if (scheme && !PMSDKDeviceIntrospection::deviceHasApp(*scheme)) {
        showOneButtonAlert("", word("PROMPT_UNABLE_TO_OPEN_LINK"), {}, word("OK"));
        PMPBEventTracker::addEvent(PMPBEventTracker::kAppMissing, record->notificationID);
        if (!record->isTest()) {
            markRead(record, tableView, indexPath);
            PMPBEventTracker::addEvent(PMPBEventTracker::kOpened, record->notificationID);
        }
        return Opening::EndedHere;
    }
    const fnd::Value where = fnd::Value::dictionary(
        {{"url", address}, {"url_type", "customURL"}, {"where", type == 3 ? "safari" : "inapp"}});
    const auto prompt = [&](std::string_view text, int action, std::optional<std::string> url) {
        showPrompt(PMSDKAlertViewPrompt::initWithTitle("", word(text), action, word("NO"), word("YES"), nullptr,
                                                       std::move(url), where),
                   record->notificationID);
    };
    if (type != 3) {
        openPageInPanel(record, where, tableView);
        return Opening::InPanel;
    }
    if (!scheme)
        prompt("PROMPT_OPEN_SAFARI", PMSDKAlertViewPrompt::kWebBrowserAction, std::nullopt);
    else if (*scheme == std::string(PMSDKiTunesOpener::kStoreScheme) + ":") {
        if (isReviewPage(address))
            prompt("PROMPT_OPEN_APPSTORE_RATE", PMSDKAlertViewPrompt::kWebBrowserAction, address);
        else
            prompt("PROMPT_OPEN_APPSTORE", PMSDKAlertViewPrompt::kStoreAction, std::nullopt);
    } else if (isOwnScheme(*scheme)) {
        postToPanel(kOpenURLNotification, where);
        setMainPrompt(nullptr);
    } else
        prompt("PROMPT_OPEN_3RD_PARTY_APP", PMSDKAlertViewPrompt::kWebBrowserAction, std::nullopt);
    return Opening::Elsewhere;
}

void Store::openPageInPanel(const PMSDKNotificationRef& record, fnd::Value where, ui::TableView& tableView)
{
    // Read once its page shows: a page that fails (the service down) or is
    // closed before it comes leaves the notification unread, its badge and
    // its read event unchanged.
    fnd::Notification request(std::string(kOpenURLNotification), static_cast<const void*>(this), std::move(where));
    request.setUserObject(
        std::string(kPageOutcomeKey),
        std::make_shared<PMPBWebView::PageOutcome>(
            [store = weak_from_this(), record, table = tableView.weakSelf<ui::TableView>()](bool shown) {
                const auto self = store.lock();
                const auto rows = table.lock();
                if (shown && self && rows)
                    self->markOpenedOnceShown(record, *rows);
            }));
    fnd::NotificationCenter::defaultCenter().postOnMainThread(std::move(request), true);
}

bool Store::runCustomAction(const fnd::Value& raw)
{
    const std::string trigger = pm_values::text(raw["trigger"]).value_or("");
    const auto triggers = PMSDKConfig::sharedInstance().customTriggers();
    const auto entry = triggers.find(trigger);
    if (entry == triggers.end())
        return false;
    const PMSDKConfig::CustomTrigger& action = entry->second;
    if (!action) {
        showOneButtonAlert(word("ERROR"), word("UNABLE_TO_LAUNCH_CUSTOM_ACTION"), weak_from_this(), word("CLOSE"));
        return false;
    }
    const fnd::Value& vars = raw["vars"];
    if (vars.isNull())
        action(fnd::Value());
    else
        fnd::RunLoop::main().performAfterDelay(
            kCustomActionDelay, [action, vars = fnd::Value(pm_values::describe(vars))] { action(vars); });
    return true;
}

void Store::showPrompt(std::shared_ptr<PMSDKAlertViewPrompt> prompt, int identifier)
{
    prompt->setNotificationID(identifier);
    setMainPrompt(prompt);
    prompt->show();
}

std::shared_ptr<PMSDKAlertViewPrompt> Store::mainPrompt() const
{
    std::lock_guard guard(promptLock_);
    return mainPrompt_;
}

void Store::setMainPrompt(std::shared_ptr<PMSDKAlertViewPrompt> prompt)
{
    std::lock_guard guard(promptLock_);
    mainPrompt_ = std::move(prompt);
}

void Store::postToPanel(std::string_view name, fnd::Value userInfo)
{
    fnd::NotificationCenter::defaultCenter().postOnMainThread(
        fnd::Notification(std::string(name), static_cast<const void*>(this), std::move(userInfo)), true);
}
