#pragma once

#include "foundation/Error.h"

#include <string>
#include <string_view>
#include <vector>

namespace svc {

// One mailbox of a mail header: an optional display name and the address.
struct MailAddress {
    std::string displayName;
    std::string address;  // local@domain, what goes into the envelope

    // As it stands in a header: the address alone, or the name (quoted, or
    // RFC 2047 encoded when not ASCII) followed by the address in <>.
    std::string headerForm() const;
    bool operator==(const MailAddress&) const = default;
};

// Reads exactly one address, "someone@example.test" or
// "Some One <someone@example.test>". Anything else (two addresses, a CR or
// LF, a missing '@', characters no address holds) is refused with an error
// naming `field`, the form's field the text came from.
fnd::Result<MailAddress> parseMailAddress(std::string_view text, std::string_view field);

// A field of addresses separated by commas (a comma inside a quoted name
// separates nothing); blank entries are skipped. The first bad entry
// refuses the whole field.
fnd::Result<std::vector<MailAddress>> parseMailAddressList(std::string_view text, std::string_view field);

}  // namespace svc
