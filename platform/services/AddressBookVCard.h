#pragma once

#include "services/AddressBookPerson.h"

#include <string>
#include <string_view>
#include <vector>

namespace svc {

// The people of one vCard file's text (versions 3.0 and 4.0, UTF-8), in the
// file's order. A card that does not parse (no END, a line that is no
// property, a card inside a card, another version) or that has no name is
// left out and its number (1 for the file's first card) given with the
// reason; the file's other cards are kept. The reasons name no contact data,
// so they may be logged.
struct VCardReading {
    std::vector<Person> people;
    std::vector<std::string> skippedCards;  // "card 2: no name"
};

VCardReading readVCards(std::string_view text);

}  // namespace svc
