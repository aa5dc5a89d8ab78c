#pragma once

#include "foundation/Value.h"

#include <optional>
#include <string>
#include <string_view>

// The user defaults of the news banner: "showedNews", one entry per campaign
// met (the last one current), and "lastUpdateNews", the Last-Modified time of
// the last feed accepted.
inline constexpr std::string_view kShowedNewsKey = "showedNews";
inline constexpr std::string_view kLastUpdateNewsKey = "lastUpdateNews";

// The keys of one entry, and the states of its "isLoading": the frames are
// downloading, the campaign is due to be shown, or it was shown.
inline constexpr std::string_view kShowedNewsIdKey = "id";
inline constexpr std::string_view kShowedNewsStateKey = "isLoading";
inline constexpr std::string_view kShowedNewsCountRepeatKey = "countRepeat";
inline constexpr std::string_view kShowedNewsCountRepeatedKey = "countRepeated";
inline constexpr std::string_view kNewsStateLoading = "loading";
inline constexpr std::string_view kNewsStateNeedShow = "needShow";
inline constexpr std::string_view kNewsStateLoaded = "loaded";

class ShowedNews {
public:
    // The entries; empty when the key is absent or holds something else.
    static fnd::Value::Array read();
    // Stores the entries and saves the defaults at once: a campaign's state
    // must not fall back when the editor is killed right after a showing.
    static void store(const fnd::Value::Array& entries);
    static void remove();
    // Sets the current entry's state; nothing when there is no entry.
    static void setCurrentState(std::string_view state);
    // The current campaign was shown: "loaded", and a repeating campaign
    // starts counting its fetches again from here. (Counting on from where
    // the fetch's own count left it would bring the next showing one fetch
    // early: after the first showing every N fetches instead of N + 1.)
    static void markCurrentShown();
    // The current entry's state, or "" without one.
    static std::string currentState(const fnd::Value::Array& entries);

    // A text holding a whole number ("0", "12"), as "repeatNews" and the
    // counts are kept; nothing for anything else.
    static std::optional<int> wholeNumber(const fnd::Value& text);
};
