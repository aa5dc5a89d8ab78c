#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace svc {

// An application of the desktop, as its entry file (".desktop", in the
// "applications" folder of the XDG data folders) describes it: enough to
// offer it in an open-in menu and to start it with a file.
struct DesktopEntry {
    std::string id;                          // the file name, "org.example.Viewer.desktop"
    std::string name;                        // Name=
    std::vector<std::string> exec;           // Exec=, split into arguments, field codes kept
    std::vector<std::string> mimeTypes;      // MimeType=
    std::vector<std::string> documentTypes;  // X-Kestrova-Types=: the document types it takes

    // The entry's text parsed; nothing (and the reason in `why`) for one that
    // is no startable application: no "[Desktop Entry]" group, another Type,
    // Hidden, no Name, no or a malformed Exec.
    static std::optional<DesktopEntry> parse(std::string id, std::string_view text, std::string* why = nullptr);

    // The command that opens `path`: %f and %F become the path, %u and %U its
    // file URL, %% a percent sign, the other field codes go; without a file
    // code the path is added at the end.
    std::vector<std::string> commandForFile(const std::string& path) const;
};

// The applications of the XDG data folders ($XDG_DATA_HOME, else
// ~/.local/share, then each of $XDG_DATA_DIRS, else /usr/local/share and
// /usr/share), one per id, the first folder winning. Entries that do not
// parse are logged and left out.
std::vector<DesktopEntry> desktopApplications();

}  // namespace svc
