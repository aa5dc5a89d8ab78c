// Desktop entries: what is read from them, which are left out, and the
// command that opens a file.

#include "services/DesktopEntry.h"

#include <gtest/gtest.h>

namespace {

using svc::DesktopEntry;

TEST(DesktopEntryTest, AnApplicationEntryIsRead)
{
    const auto entry = DesktopEntry::parse("org.example.Viewer.desktop",
                                           "# a comment\n[Desktop Entry]\nType=Application\nName=Viewer\n"
                                           "Exec=viewer --open \"%f\" --title \"A \\\"quoted\\\" one\"\n"
                                           "MimeType=image/jpeg;image/png;\nX-Kestrova-Types=com.example.photo;\n"
                                           "[Desktop Action New]\nName=Other\nExec=other\n");
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->id, "org.example.Viewer.desktop");
    EXPECT_EQ(entry->name, "Viewer");
    EXPECT_EQ(entry->exec, (std::vector<std::string>{"viewer", "--open", "%f", "--title", "A \"quoted\" one"}));
    EXPECT_EQ(entry->mimeTypes, (std::vector<std::string>{"image/jpeg", "image/png"}));
    EXPECT_EQ(entry->documentTypes, std::vector<std::string>{"com.example.photo"});
}

TEST(DesktopEntryTest, MalformedOrUnstartableEntriesAreLeftOut)
{
    struct Case {
        const char* text;
        const char* why;
    } cases[] = {
        {"Type=Application\nName=A\nExec=a\n", "no [Desktop Entry] group"},
        {"[Desktop Entry]\nType=Link\nName=A\nURL=http://example.test\n", "not an application"},
        {"[Desktop Entry]\nName=A\nExec=a\n", "not an application"},
        {"[Desktop Entry]\nType=Application\nName=A\nExec=a\nHidden=true\n", "hidden"},
        {"[Desktop Entry]\nType=Application\nExec=a\n", "no Name"},
        {"[Desktop Entry]\nType=Application\nName=A\n", "no Exec"},
        {"[Desktop Entry]\nType=Application\nName=A\nExec=   \n", "no Exec"},
        {"[Desktop Entry]\nType=Application\nName=A\nExec=a \"unclosed %f\n", "the Exec line does not parse"},
        {"[Desktop Entry]\nType=Application\nName=A\nExec=a\nthis line has no equals sign\n",
         "a line of the entry is no key=value pair"},
        {"", "no [Desktop Entry] group"},
        {"\xff\xfe[Desktop Entry]\n", "no [Desktop Entry] group"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string why;
        EXPECT_FALSE(DesktopEntry::parse("x.desktop", c.text, &why));
        EXPECT_EQ(why, c.why);
    }
}

TEST(DesktopEntryTest, TheCommandCarriesTheFile)
{
    struct Case {
        std::vector<std::string> exec;
        std::vector<std::string> command;
    } cases[] = {
        {{"viewer", "%f"}, {"viewer", "/home/u/Documents/image.igo"}},
        {{"viewer", "%U"}, {"viewer", "file:///home/u/Documents/image.igo"}},
        {{"viewer", "--name=%c", "%i", "%F"}, {"viewer", "--name=", "/home/u/Documents/image.igo"}},
        {{"viewer", "100%%"}, {"viewer", "100%", "/home/u/Documents/image.igo"}},
        {{"viewer"}, {"viewer", "/home/u/Documents/image.igo"}},
    };
    for (const Case& c : cases) {
        DesktopEntry entry;
        entry.exec = c.exec;
        EXPECT_EQ(entry.commandForFile("/home/u/Documents/image.igo"), c.command);
    }
}

}  // namespace
