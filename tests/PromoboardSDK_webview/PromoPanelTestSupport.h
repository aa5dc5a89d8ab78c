#pragma once

#include "PromoWebViewTestSupport.h"

#include "PromoboardSDK/client/PMSDKNotification.h"
#include "PromoboardSDK/client/PMStoreFiles.h"
#include "PromoboardSDK/json/PMJSONDeserializer.h"
#include "PromoboardSDK/panel/PMPromoBoardNotificationView.h"

#include <string>
#include <string_view>
#include <vector>

namespace promo_test {

// The notification panel over the headless window, with the shared web view
// it hosts, the fake service and the events it records.
class PromoPanelTest : public PromoWebViewTest {
protected:
    using Panel = PMPromoBoardNotificationView;

    void SetUp() override
    {
        PromoWebViewTest::SetUp();
        // The panel places the web view itself.
        view->removeFromSuperview();
        view->setHidden(true);
    }
    void TearDown() override
    {
        if (panel) {
            panel->removeObservers();
            panel->backgroundView()->removeFromSuperview();
            panel->removeFromSuperview();
            panel.reset();
        }
        ui::AlertView::dismissAllWithoutCallbacks();
        view->setHidden(false);
        PromoWebViewTest::TearDown();
    }

    // Opens a panel over the window, as the facade does.
    std::shared_ptr<Panel> openPanel()
    {
        panel = Panel::init();
        panel->show();
        drainMainQueue();
        return panel;
    }
    // The live list made of these records.
    static void setList(const std::vector<fnd::Value>& objects)
    {
        std::vector<PMSDKNotificationRef> list;
        for (const auto& object : objects)
            list.push_back(PMSDKNotification::notificationWithObject(object));
        store()->setNotifications(std::move(list));
    }
    static fnd::Value record(int id, fnd::Value::Dictionary extra = {})
    {
        fnd::Value::Dictionary object{{"id", id}, {"type", 2}, {"release_date", 1000}, {"title", "T"}};
        for (auto& [key, value] : extra)
            object[key] = value;
        return fnd::Value(std::move(object));
    }
    // The events of the uploads from the `first` on, in order.
    std::vector<int> uploadedCodes(size_t first = 0) const
    {
        std::vector<int> codes;
        const auto uploads = service->requestsTo(kEventsPath);
        for (size_t i = first; i < uploads.size(); ++i) {
            const std::string& text = uploads[i].form.at("events");
            const auto value =
                PMJSONDeserializer::deserializer().deserializeAsArray(fnd::Data(text.begin(), text.end()));
            if (value && value->isArray())
                for (const fnd::Value& entry : value->arrayValue())
                    codes.push_back(entry["e"].intValue());
        }
        return codes;
    }
    // Every event recorded, uploaded or still waiting (records are written
    // on the global queue: wait with awaitEvents).
    std::vector<int> eventCodes() const
    {
        std::vector<int> codes = uploadedCodes();
        const auto add = [&](const fnd::Value::Array& records) {
            for (const fnd::Value& entry : records)
                codes.push_back(entry["e"].intValue());
        };
        add(pm_store::readArray(PMPBEventTracker::kSessionDataFile).value_or(fnd::Value::Array{}));
        add(pm_store::readArray(PMPBEventTracker::kSessionDataTempFile).value_or(fnd::Value::Array{}));
        return codes;
    }
    // Whether all these events get recorded.
    bool awaitEvents(const std::vector<int>& expected) const
    {
        return runUntil([&] {
            const std::vector<int> codes = eventCodes();
            return std::all_of(expected.begin(), expected.end(), [&](int code) { return contains(codes, code); });
        });
    }
    static bool contains(const std::vector<int>& codes, int code)
    {
        return std::find(codes.begin(), codes.end(), code) != codes.end();
    }
    // The names of the notifications posted while observed.
    struct Heard {
        std::vector<std::string> names;
        std::vector<fnd::ObservationToken> tokens;
        void listen(std::initializer_list<std::string_view> list)
        {
            for (std::string_view name : list)
                tokens.push_back(fnd::NotificationCenter::defaultCenter().observe(
                    name, nullptr, [this](const fnd::Notification& n) { names.push_back(n.name()); }));
        }
    };

    std::shared_ptr<Panel> panel;
};

}  // namespace promo_test
