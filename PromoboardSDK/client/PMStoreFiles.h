#pragma once

#include "PromoboardSDK/client/PMSDKNotification.h"

#include "foundation/Value.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The store's and the event tracker's own entries of the file cache, read
// and written by logical name. Every write goes through the cache's atomic
// write, so a crash leaves the old entry or the new one.
//
// An entry that is there but cannot be read as what the client stored (a
// damaged or foreign file) is logged with its name and what is wrong, and
// moved aside as "<file>.damaged" before the caller goes on as if it were
// missing: the next save cannot destroy what may still be recovered.
namespace pm_store {

// Arrays of notification records (the live list, the per-type caches).
std::optional<std::vector<PMSDKNotificationRef>> readNotifications(std::string_view name);
bool saveNotifications(std::string_view name, const std::vector<PMSDKNotificationRef>& records);

// A dictionary or an array entry; nullopt when missing or damaged.
std::optional<fnd::Value::Dictionary> readDictionary(std::string_view name);
std::optional<fnd::Value::Array> readArray(std::string_view name);
// A keyed archive of one number.
std::optional<double> readArchivedNumber(std::string_view name);
bool saveArchivedNumber(std::string_view name, double number);
// A UTF-8 text entry.
std::optional<std::string> readText(std::string_view name);

bool exists(std::string_view name);

}  // namespace pm_store
