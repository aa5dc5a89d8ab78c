#include "PromoboardSDK/service/PMSDKSharedUDID.h"

#include "PromoboardSDK/service/PMStringUtils.h"

#include "services/Pasteboard.h"

#include "foundation/HexDigit.h"
#include "foundation/KeyedArchiver.h"
#include "foundation/KeyedUnarchiver.h"
#include "foundation/Log.h"
#include "foundation/Settings.h"
#include "foundation/StringFormat.h"
#include "foundation/UUID.h"
#include "foundation/UserDefaults.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <optional>

namespace {

struct KeptIdentifier {
    std::mutex lock;  // held for the whole first computation
    std::optional<std::string> identifier;
};

KeptIdentifier& keptIdentifier()
{
    static KeptIdentifier kept;
    return kept;
}

void forgetKeptIdentifier()
{
    std::lock_guard guard(keptIdentifier().lock);
    keptIdentifier().identifier.reset();
}

bool isSharedIdentifier(const fnd::Value& value)
{
    const std::string& text = value.string();
    return value.isString() && text.size() == PMSDKSharedUDID::kIdentifierLength &&
        std::all_of(text.begin(), text.end(),
                    [](char c) { return fnd::hexDigitValue(c) >= 0 && !(c >= 'A' && c <= 'F'); });
}

// The convention's shape: the five keys only, texts and dates, and a
// well-formed identifier when there is one.
bool isSlotDictionary(const fnd::Value::Dictionary& dict)
{
    for (const auto& [key, value] : dict) {
        if (key == PMSDKSharedUDID::kIdentifierKey) {
            if (!isSharedIdentifier(value))
                return false;
        } else if (key == PMSDKSharedUDID::kAppUIDKey || key == PMSDKSharedUDID::kSlotKey) {
            if (!value.isString())
                return false;
        } else if (key == PMSDKSharedUDID::kCreatedKey || key == PMSDKSharedUDID::kOptOutKey) {
            if (!value.isDate())
                return false;
        } else {
            return false;
        }
    }
    return true;
}

// The identifier most slots hold; among equal counts the last in text order.
std::optional<std::string> mostReliableIdentifier(const std::map<std::string, int>& tally)
{
    std::optional<std::string> best;
    int bestCount = 0;
    for (const auto& [identifier, count] : tally) {
        if (count >= bestCount) {
            best = identifier;
            bestCount = count;
        }
    }
    return best;
}

std::string computeIdentifier(fnd::UserDefaults& defaults, fnd::Error* error)
{
    const std::string domain = PMSDKSharedUDID::domain();
    std::optional<fnd::Value::Dictionary> local = defaults.dictionaryForKey(PMSDKSharedUDID::kDefaultsKey);
    std::string appUID = fnd::newUUIDString();
    std::optional<std::string> localIdentifier;
    std::optional<fnd::Date> optOutDate;
    if (local) {
        const auto find = [&local](std::string_view key) -> const fnd::Value* {
            const auto found = local->find(key);
            return found == local->end() ? nullptr : &found->second;
        };
        if (const fnd::Value* storedApp = find(PMSDKSharedUDID::kAppUIDKey);
            storedApp && storedApp->isString() && !storedApp->string().empty())
            appUID = storedApp->string();
        if (const fnd::Value* identifier = find(PMSDKSharedUDID::kIdentifierKey); identifier && identifier->isString())
            localIdentifier = identifier->string();
        if (const fnd::Value* optOut = find(PMSDKSharedUDID::kOptOutKey); optOut && optOut->isDate())
            optOutDate = optOut->date();
    }
    bool optedOut = optOutDate.has_value();

    std::optional<int> freeSlot, ownSlot;
    std::map<std::string, int> tally;
    for (int slot = 0; slot < PMSDKSharedUDID::kSlotCount; ++slot) {
        const auto pasteboard = svc::Pasteboard::pasteboardWithName(PMSDKSharedUDID::slotName(slot), false);
        if (!pasteboard) {
            if (!freeSlot)
                freeSlot = slot;
            continue;
        }
        const fnd::Value::Dictionary dict = PMSDKSharedUDID::_getDictFromPasteboard(*pasteboard);
        const auto identifier = dict.find(PMSDKSharedUDID::kIdentifierKey);
        if (identifier == dict.end()) {
            if (!freeSlot)
                freeSlot = slot;
        } else {
            ++tally[identifier->second.string()];
        }
        const auto app = dict.find(PMSDKSharedUDID::kAppUIDKey);
        if (app != dict.end() && app->second.string() == appUID) {
            ownSlot = slot;
            if (optedOut)
                optedOut = dict.contains(PMSDKSharedUDID::kOptOutKey);
        }
    }

    const std::optional<std::string> mostReliable = mostReliableIdentifier(tally);
    std::string identifier;
    bool compromised = false;
    bool save = false;
    if (localIdentifier) {
        identifier = *localIdentifier;
        compromised = mostReliable && *mostReliable != identifier;
    } else {
        identifier = mostReliable ? *mostReliable : PMSDKSharedUDID::_generateFreshSharedUDID();
        if (!local) {
            local = fnd::Value::Dictionary{
                {std::string(PMSDKSharedUDID::kIdentifierKey), identifier},
                {std::string(PMSDKSharedUDID::kAppUIDKey), appUID},
                {std::string(PMSDKSharedUDID::kCreatedKey), PMStringUtils::UTCTimeNowDate()},
            };
            save = true;
        }
    }

    if (freeSlot && (!ownSlot || *freeSlot == *ownSlot)) {
        const auto pasteboard = svc::Pasteboard::pasteboardWithName(PMSDKSharedUDID::slotName(*freeSlot), true);
        pasteboard->setPersistent(true);
        if (local) {
            (*local)[std::string(PMSDKSharedUDID::kSlotKey)] = PMSDKSharedUDID::slotName(*freeSlot);
            save = true;
            PMSDKSharedUDID::_setDict(*local, *pasteboard);
        }
    }
    if (save)
        defaults.setObject(fnd::Value(*local), PMSDKSharedUDID::kDefaultsKey);

    std::string result = identifier;
    int64_t code = PMSDKSharedUDID::Retrieved;
    std::string description = "SharedUDID succesfully retrieved";
    if (optedOut) {
        result = fnd::format("%040x", 0);
        code = PMSDKSharedUDID::OptedOut;
        description = fnd::format("Application with unique id %@ is opted-out from SharedUDID as of %@", appUID,
                                  fnd::Value(optOutDate.value_or(fnd::Date())));
    } else if (compromised) {
        code = PMSDKSharedUDID::Compromised;
        description = "Found a discrepancy between stored SharedUDID (reliable) and redundant copies; one of the apps "
                      "on the device is most likely corrupting the SharedUDID protocol";
    }
    if (error)
        *error = fnd::Error{domain, code, fnd::Value::dictionary({{PMSDKSharedUDID::kDescriptionKey, description}})};
    return result;
}

}  // namespace

std::string PMSDKSharedUDID::domain()
{
    return fnd::Settings::shared().string(kDomainSetting, std::string(kDefaultDomain));
}

std::string PMSDKSharedUDID::slotName(int slot) { return domain() + ".slot." + std::to_string(slot); }

std::string PMSDKSharedUDID::value(fnd::UserDefaults& defaults) { return valueWithError(defaults, nullptr); }

std::string PMSDKSharedUDID::valueWithError(fnd::UserDefaults& defaults, fnd::Error* error)
{
    KeptIdentifier& kept = keptIdentifier();
    std::lock_guard guard(kept.lock);
    if (kept.identifier) {
        if (error)
            *error = fnd::Error{domain(), Retrieved,
                                fnd::Value::dictionary({{kDescriptionKey, "SharedUDID in cache from first call"}})};
        return *kept.identifier;
    }
    kept.identifier = computeIdentifier(defaults, error);
    return *kept.identifier;
}

void PMSDKSharedUDID::setOptOut(fnd::UserDefaults& defaults, bool optOut)
{
    value(defaults);
    fnd::Value::Dictionary local = defaults.dictionaryForKey(kDefaultsKey).value_or(fnd::Value::Dictionary{});
    if (optOut)
        local[std::string(kOptOutKey)] = PMStringUtils::UTCTimeNowDate();
    else
        local.erase(std::string(kOptOutKey));
    defaults.setObject(fnd::Value(std::move(local)), kDefaultsKey);
    // The next answer walks the slots again.
    forgetKeptIdentifier();
}

void PMSDKSharedUDID::resetForTesting() { forgetKeptIdentifier(); }

std::string PMSDKSharedUDID::_generateFreshSharedUDID()
{
    uint32_t random = 0;
    fnd::fillRandomBytes(reinterpret_cast<uint8_t*>(&random), sizeof random);
    return PMStringUtils::PMMD5Hash(fnd::newUUIDString()) + fnd::format("%08x", random % 4294967295u);
}

fnd::Value::Dictionary PMSDKSharedUDID::_getDictFromPasteboard(const svc::Pasteboard& pasteboard)
{
    const std::optional<fnd::Data> data = pasteboard.dataForPasteboardType(domain());
    if (!data || data->size() > kMaxSlotDataSize)
        return {};
    const fnd::Result<fnd::Value> stored = fnd::KeyedUnarchiver::unarchiveValueWithData(*data);
    if (!stored || !stored->isDictionary() || !isSlotDictionary(stored->dictionaryValue())) {
        fnd::log("shared identifier: " + pasteboard.name() + " does not hold a slot; taken as free");
        return {};
    }
    return stored->dictionaryValue();
}

void PMSDKSharedUDID::_setDict(const fnd::Value::Dictionary& dict, svc::Pasteboard& pasteboard)
{
    fnd::Result<fnd::Data> archive = fnd::KeyedArchiver::archivedDataWithRootValue(fnd::Value(dict));
    if (!archive) {
        fnd::log("shared identifier: " + pasteboard.name() + " not written: " + archive.error().localizedDescription());
        return;
    }
    pasteboard.setData(std::move(*archive), domain());
}
