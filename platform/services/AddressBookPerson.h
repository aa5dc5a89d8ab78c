#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace svc {

// What a person of the address book holds that the pickers can show.
enum class PersonProperty { Address, Phone, Email };

// The keys of an address's parts, as the platform's address book names them.
inline constexpr std::string_view kAddressStreetKey = "Street";
inline constexpr std::string_view kAddressCityKey = "City";
inline constexpr std::string_view kAddressStateKey = "State";
inline constexpr std::string_view kAddressZIPKey = "ZIP";
inline constexpr std::string_view kAddressCountryKey = "Country";

// One value of a property a person may have several of. The identifier is
// the value's number within its property and person (0, 1, ...), so it
// stays the same while the book is unchanged.
struct PersonAddress {
    int identifier = 0;
    std::string label;                                      // "home", "work", ... or empty
    std::map<std::string, std::string, std::less<>> parts;  // only the parts the card gives
};

struct PersonText {
    int identifier = 0;
    std::string label;
    std::string text;
};

struct Person {
    int recordID = 0;  // the person's place in the book as read
    std::string firstName;
    std::string lastName;
    std::string fullName;  // as the card writes it whole (FN)
    std::vector<PersonAddress> addresses;
    std::vector<PersonText> phones;
    std::vector<PersonText> emails;

    // "First Last", either alone, or the whole name when the card has no parts.
    std::string displayName() const
    {
        if (!firstName.empty() && !lastName.empty())
            return firstName + " " + lastName;
        if (!firstName.empty() || !lastName.empty())
            return firstName + lastName;
        return fullName;
    }
};

}  // namespace svc
