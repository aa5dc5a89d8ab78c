#include "services/AddressBook.h"

#include "support/LogCapture.h"
#include "support/ScopedEnvironment.h"
#include "support/SettingsFile.h"
#include "support/TestHome.h"

#include "foundation/FileManager.h"
#include "foundation/Paths.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <utility>
#include <vector>

namespace {

using svc::AddressBook;
using svc::Person;

// A person on one line: the name's parts, then each address with its
// identifier, label and parts, so that a table states whole people.
std::string describe(const Person& person)
{
    std::string text = person.firstName + "|" + person.lastName + "|" + person.fullName;
    for (const auto& address : person.addresses) {
        text += " [" + std::to_string(address.identifier) + " " + address.label + ":";
        for (const auto& [key, value] : address.parts)
            text += " " + key + "=" + value;
        text += "]";
    }
    return text;
}

std::vector<std::string> describeAll(const std::vector<Person>& people)
{
    std::vector<std::string> lines;
    for (const Person& person : people)
        lines.push_back(describe(person));
    return lines;
}

std::string card(const std::string& version, const std::string& lines)
{
    return "BEGIN:VCARD\r\nVERSION:" + version + "\r\n" + lines + "END:VCARD\r\n";
}

struct VCardCase {
    const char* what;
    std::vector<std::pair<std::string, std::string>> files;  // name, contents
    std::vector<std::string> people;                         // as described
    std::vector<std::string> logged;                         // parts of log lines, in order
    std::vector<std::string> contactData;                    // what no log line may hold
};

std::vector<VCardCase> vCardCases()
{
    std::string big = "BEGIN:VCARD\nVERSION:3.0\nFN:Big Person\n";
    while (big.size() < (size_t(2) << 20))
        big += "NOTE:" + std::string(70, 'x') + "\n";
    big += "END:VCARD\n";
    return {
        {"3.0 with N, FN and a typed address",
         {{"ann.vcf",
           card("3.0", "N:Lee;Ann;;;\r\nFN:Ann Lee\r\nADR;TYPE=HOME:;;1 Main St;Springfield;IL;62701;USA\r\n")}},
         {"Ann|Lee|Ann Lee [0 home: City=Springfield Country=USA State=IL Street=1 Main St ZIP=62701]"},
         {},
         {}},
        {"4.0, FN alone, a group prefix and a quoted parameter",
         {{"b.vcf",
           card("4.0",
                "FN:Björn Åberg\r\nitem1.ADR;TYPE=\"work,pref\";LABEL=\"a:b\":;;Kungsgatan "
                "1;Stockholm;;111 43;Sweden\r\n")}},
         {"||Björn Åberg [0 work: City=Stockholm Country=Sweden Street=Kungsgatan 1 ZIP=111 43]"},
         {},
         {}},
        {"folded lines, LF only, blank and tab continuations",
         {{"f.vcf",
           "BEGIN:VCARD\nVERSION:3.0\nN:Ng;Cath\n erine;;;\nADR;HOME:;;22 Long\n\t Road;Le\n "
           "eds;;LS1;UK\nEND:VCARD\n"}},
         {"Catherine|Ng| [0 home: City=Leeds Country=UK Street=22 Long Road ZIP=LS1]"},
         {},
         {}},
        {"escapes in text and structured values; the street's list and extended address as lines",
         {{"e.vcf",
           card("3.0",
                "N:O\\;Neil;Pat;;;\r\nFN:Pat O\\,Neil\\nJr\r\nADR:;Apt 2;1 Main St,Rear;Washington\\, "
                "D.C.;DC;20001;United States\r\n")}},
         {"Pat|O;Neil|Pat O,Neil\nJr [0 : City=Washington, D.C. Country=United States State=DC Street=1 Main "
          "St\nRear\nApt 2 ZIP=20001]"},
         {},
         {}},
        {"two addresses, numbered in order",
         {{"two.vcf",
           card("3.0",
                "N:Kim;Dee;;;\r\nADR;TYPE=home:;;1 A St;Ames;IA;50010;\r\nADR;TYPE=work:;;2 B "
                "Ave;Boone;IA;50036;\r\n")}},
         {"Dee|Kim| [0 home: City=Ames State=IA Street=1 A St ZIP=50010] [1 work: City=Boone State=IA Street=2 B "
          "Ave ZIP=50036]"},
         {},
         {}},
        {"a broken card and a nameless one beside a good one; a card without END at the end",
         {{"mixed.vcf",
           "BEGIN:VCARD\nVERSION:3.0\nN:Secret;Sam;;;\nthis line is no property\nEND:VCARD\n" +
               card("3.0", "ADR:;;9 Hidden Rd;Nowhere;;;\r\n") + card("2.1", "N:Old;Olga;;;\r\n") +
               card("4.0", "N:Good;Gail;;;\r\n") + "BEGIN:VCARD\nVERSION:4.0\nN:Cut;Carl;;;\n"}},
         {"Gail|Good|"},
         {"mixed.vcf: card 1: a line that is no property", "mixed.vcf: card 2: no name",
          "mixed.vcf: card 3: unsupported version", "mixed.vcf: card 5: no END"},
         {"Secret", "Hidden", "Olga", "Carl"}},
        {"a binary file and a 2 MiB file are skipped, other files read; files by name",
         {{"z.vcf", card("3.0", "N:Last;Zed;;;\r\n")},
          {"binary.vcf", "BEGIN:VCARD\nVERSION:3.0\nN:Byte;Bea\xff\xfe;;;\nEND:VCARD\n"},
          {"big.vcf", big},
          {"notes.txt", card("3.0", "N:Text;Tom;;;\r\n")},
          {".hidden.vcf", card("3.0", "N:Hid;Hal;;;\r\n")}},
         {"Zed|Last|"},
         {"big.vcf: larger than 1 MiB", "binary.vcf: not UTF-8"},
         {"Big Person", "Byte", "Bea"}},
    };
}

TEST(AddressBookTest, VCardFilesGiveTheirPeopleAndSkipsAreLoggedWithoutContactData)
{
    for (const VCardCase& c : vCardCases()) {
        SCOPED_TRACE(c.what);
        const std::string folder = testing_support::makeTempFolder("contacts");
        for (const auto& [name, contents] : c.files)
            ASSERT_TRUE(
                fnd::FileManager::writeFileAtomically(fnd::Paths::appendingPathComponent(folder, name), contents).ok());
        testing_support::LogCapture log;
        std::vector<Person> people = AddressBook::read(folder);
        EXPECT_EQ(describeAll(people), c.people);
        for (size_t i = 0; i < people.size(); ++i)
            EXPECT_EQ(people[i].recordID, int(i));
        std::vector<std::string> lines = log.stop();
        ASSERT_EQ(lines.size(), c.logged.size()) << log.text();
        for (size_t i = 0; i < lines.size(); ++i)
            EXPECT_NE(lines[i].find(c.logged[i]), std::string::npos) << lines[i];
        for (const std::string& data : c.contactData)
            EXPECT_FALSE(log.contains(data)) << data;
    }
}

TEST(AddressBookTest, NoFolderIsNoPeople)
{
    testing_support::LogCapture log;
    EXPECT_TRUE(AddressBook::read(testing_support::makeTempFolder("contacts") + "/missing").empty());
    EXPECT_TRUE(log.stop().empty());
}

TEST(AddressBookTest, AFifoNamedLikeACardFileIsSkippedWithoutWaitingForAWriter)
{
    const std::string folder = testing_support::makeTempFolder("contacts");
    ASSERT_EQ(mkfifo((folder + "/pipe.vcf").c_str(), 0600), 0);
    ASSERT_TRUE(fnd::FileManager::writeFileAtomically(folder + "/a.vcf", card("4.0", "FN:Ann\r\n")).ok());
    testing_support::LogCapture log;
    EXPECT_EQ(describeAll(AddressBook::read(folder)), std::vector<std::string>{"||Ann"});
    EXPECT_TRUE(log.contains("pipe.vcf: not a regular file")) << log.text();
}

TEST(AddressBookTest, TheFolderIsTheSettingElseContactsInTheDataHome)
{
    testing_support::writeSettingsFile("address_book_folder = ~/Cards\n");
    EXPECT_EQ(AddressBook::folderPath(), fnd::Paths::homeDirectory() + "/Cards");
    testing_support::writeSettingsFile("");
    EXPECT_EQ(AddressBook::folderPath(), testing_support::testHome() + "/Contacts");
    EXPECT_FALSE(fnd::FileManager::fileExists(AddressBook::folderPath()));  // a book is never made
    {
        testing_support::ScopedEnvironment noHome("KESTROVA_HOME", std::nullopt);
        testing_support::ScopedEnvironment home("HOME", "/home/ann");
        testing_support::ScopedEnvironment noData("XDG_DATA_HOME", std::nullopt);
        EXPECT_EQ(AddressBook::folderPath(), "/home/ann/.local/share/contacts");
        testing_support::ScopedEnvironment data("XDG_DATA_HOME", "/data/ann");
        EXPECT_EQ(AddressBook::folderPath(), "/data/ann/contacts");
    }
}

}  // namespace
