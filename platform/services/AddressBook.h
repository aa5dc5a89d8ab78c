#pragma once

#include "services/AddressBookPerson.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace svc {

// The setting that names the address book's folder ("~/Contacts"); without
// it the book is fnd::Paths::contactsDirectory().
inline constexpr std::string_view kAddressBookFolderSettingKey = "address_book_folder";

// The address book: the people of the vCard files (".vcf") in one folder,
// as other programs keep them there. The folder is outside input: a file
// larger than kMaxFileSize, not UTF-8, or not a regular file is skipped, as
// is a card that does not parse or has no name (the file's other cards are
// kept). Skips are logged by file name and card number, never with what the
// card holds. No folder is an empty book.
class AddressBook {
public:
    static constexpr uint64_t kMaxFileSize = uint64_t(1) << 20;

    // Setting "address_book_folder", else the contacts folder (not created).
    static std::string folderPath();

    // The people of every card file in `folder`, files by name, each file's
    // cards in order; recordID is the place in that order. Reads the disk:
    // call it off the main thread, or use readInBackground.
    static std::vector<Person> read(const std::string& folder);
    // Reads on a background queue and hands the people to `completion` on
    // the main run loop.
    static void readInBackground(std::string folder, std::function<void(std::vector<Person>)> completion);
};

}  // namespace svc
