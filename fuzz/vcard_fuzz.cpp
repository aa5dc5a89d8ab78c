// Feeds arbitrary text to the address book's vCard reader, which reads
// whatever other programs (or anyone who can write the contacts folder) left
// there. Beyond "no crash, no undefined behaviour": every person kept has a
// name, each property's values are numbered 0, 1, ... in order, and every
// skip names a card of the text.

#include "FuzzSupport.h"

#include "services/AddressBookVCard.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

using fuzzing::check;

namespace {

template <class Values>
bool numberedInOrder(const Values& values)
{
    for (size_t i = 0; i < values.size(); ++i) {
        if (values[i].identifier != int(i))
            return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string_view text(reinterpret_cast<const char*>(data), size);
    svc::VCardReading reading = svc::readVCards(text);
    for (const svc::Person& person : reading.people) {
        check(!person.displayName().empty(), "a kept person has a name");
        check(numberedInOrder(person.addresses), "addresses are numbered in order");
        check(numberedInOrder(person.phones), "phones are numbered in order");
        check(numberedInOrder(person.emails), "mail addresses are numbered in order");
    }
    // Every card starts with a line of its own, so there are no more cards than lines.
    const size_t lines = size_t(std::count(text.begin(), text.end(), '\n')) + 1;
    check(reading.people.size() + reading.skippedCards.size() <= lines, "no more cards than lines");
    for (const std::string& skip : reading.skippedCards)
        check(skip.rfind("card ", 0) == 0, "a skip names its card");
    return 0;
}
