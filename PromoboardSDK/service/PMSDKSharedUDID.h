#pragma once

#include "foundation/Error.h"
#include "foundation/Value.h"

#include <string>
#include <string_view>

namespace fnd {
class UserDefaults;
}
namespace svc {
class Pasteboard;
}

// A device identifier of 40 lower-case hexadecimal digits that every
// application following the same convention shares: each keeps its own copy
// in its defaults ("SharedUDID") and one in a named pasteboard slot
// ("<domain>.slot.<n>", n 0 to 99), and a newcomer adopts the identifier most
// slots hold. An application may opt out and then gets 40 zeros. The
// identifier is random, derived from nothing about the machine.
//
// The first answer is kept for the process (cleared by an opt-out change);
// working it out is locked, so callers on several threads at once get one
// identifier.
class PMSDKSharedUDID {
public:
    // The convention's reverse-domain name: slot prefix, pasteboard type and
    // error domain. It must be the one the other applications use.
    static constexpr std::string_view kDomainSetting = "promotion_udid_domain";
    static constexpr std::string_view kDefaultDomain = "com.kestrova.shareduid";
    static constexpr int kSlotCount = 100;
    static constexpr size_t kIdentifierLength = 40;
    // A slot's archive is a few hundred bytes; anything much larger is not one.
    static constexpr size_t kMaxSlotDataSize = 16 * 1024;

    static constexpr std::string_view kDefaultsKey = "SharedUDID";
    static constexpr std::string_view kIdentifierKey = "SharedUDID";
    static constexpr std::string_view kAppUIDKey = "SharedUDID_appUID";
    static constexpr std::string_view kCreatedKey = "SharedUDID_createdTS";
    static constexpr std::string_view kSlotKey = "SharedUDID_slot";
    static constexpr std::string_view kOptOutKey = "SharedUDID_optOutTS";

    enum Code : int64_t { Retrieved = 0, OptedOut = 1, Compromised = 2 };
    // The description's key in the error's user info.
    static constexpr const char* kDescriptionKey = "description";

    static std::string domain();
    static std::string slotName(int slot);

    static std::string value(fnd::UserDefaults& defaults);
    // The identifier, and in `error` (when given) how it was found: code 0
    // found or cached, 1 opted out (40 zeros), 2 the local copy disagrees
    // with the one most slots hold (the local one wins).
    static std::string valueWithError(fnd::UserDefaults& defaults, fnd::Error* error);
    // Marks (or clears) this application's opt-out in its defaults and
    // forgets the kept identifier.
    static void setOptOut(fnd::UserDefaults& defaults, bool optOut);

    // A new identifier: the MD5 of a new UUID's text, then 8 random digits.
    static std::string _generateFreshSharedUDID();
    // A slot's dictionary. Slots are written by any application, so only the
    // convention's own shape is read (the five keys, texts and dates, a
    // well-formed identifier); anything else is an empty dictionary.
    static fnd::Value::Dictionary _getDictFromPasteboard(const svc::Pasteboard& pasteboard);
    static void _setDict(const fnd::Value::Dictionary& dict, svc::Pasteboard& pasteboard);

    // Forgets the kept identifier (tests playing several applications).
    static void resetForTesting();
};
