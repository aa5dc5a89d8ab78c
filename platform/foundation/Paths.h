#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace fnd {

// The application's standard folders, mapped onto the Linux per-user folders:
//
//   Library      $XDG_DATA_HOME/kestrova            (~/.local/share/kestrova)
//   Caches       <Library>/Caches
//   Preferences  $XDG_CONFIG_HOME/kestrova          (~/.config/kestrova; user defaults)
//   Documents    $XDG_PICTURES_DIR/Kestrova         (~/Pictures/Kestrova; photos the user drops in)
//   Pictures     $XDG_PICTURES_DIR                  (~/Pictures; the photo library)
//   tmp          $TMPDIR/kestrova-<uid>             (private to the user)
//   Contacts     $XDG_DATA_HOME/contacts            (~/.local/share/contacts; vCard files)
//
// With $KESTROVA_HOME set, all of them live under it instead as Library/,
// Library/Caches/, Preferences/, Documents/, Pictures/, tmp/ and Contacts/ (every test
// runs that way).
//
// The environment is read on every call, so a test that changes KESTROVA_HOME
// gets the new folders at once. Like the device's standard folders, each one
// exists when asked for: a missing one is created (with its parents). That
// creation may fail (a read-only home); the path is returned anyway and the
// caller's own file operation reports the failure with the path.
class Paths {
public:
    static std::string homeDirectory();
    static std::string libraryDirectory();
    static std::string cachesDirectory();
    static std::string preferencesDirectory();
    static std::string documentsDirectory();
    // The user's own pictures folder (not the application's), where the
    // photo library is by default. Documents is a folder inside it.
    static std::string picturesDirectory();
    static std::string temporaryDirectory();
    // The user's address book, shared with other programs: unlike the
    // others it is not created (a missing one is an empty book).
    static std::string contactsDirectory();

    // "a/b" + "c" -> "a/b/c"; a trailing slash of the folder is not doubled.
    static std::string appendingPathComponent(std::string_view folder, std::string_view component);
    // The last component ("a/b.jpg" -> "b.jpg"), ignoring trailing slashes.
    static std::string lastPathComponent(std::string_view path);
    // Everything before the last component ("a/b.jpg" -> "a"; "b.jpg" -> "").
    static std::string deletingLastPathComponent(std::string_view path);
    // The extension of the last component without the dot ("b.JPG" -> "JPG"), or "".
    static std::string pathExtension(std::string_view path);
    static std::string deletingPathExtension(std::string_view path);
    // "~" and "~/..." expanded to the home folder.
    static std::string expandingTildeInPath(std::string_view path);
    // The home folder written as "~" at the start of `path`, for showing a
    // place to the user ("/home/ann/Pictures" -> "~/Pictures").
    static std::string abbreviatingWithTildeInPath(std::string_view path);
    // N of a numbered file name `prefix` N `suffix` ("undo_12.dat" -> 12), or
    // none for any other name: N is decimal digits only, no sign, and fits an int.
    static std::optional<int> numberInFileName(std::string_view name, std::string_view prefix, std::string_view suffix);
};

}  // namespace fnd
