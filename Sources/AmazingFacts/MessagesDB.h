#pragma once

#include "AmazingFacts/MyMessage.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// The facts the progress overlay shows while an effect is applied: one per
// line of the bundle's UTF-16 text "facts_db.txt", handed out at random,
// never one holding the filtered word.
class MessagesDB {
public:
    static constexpr std::string_view kResourceName = "facts_db";
    static constexpr std::string_view kResourceType = "txt";
    // Lines holding it (in any case) are never shown; one that merely starts
    // with the word, with no space before it, can be.
    static constexpr std::string_view kFilteredWord = " sex";

    // A source of non-negative random numbers.
    using RandomSource = std::function<uint32_t()>;

    // Seeded with the time, and loaded with the bundle's facts.
    MessagesDB();
    // Empty, drawing from `random`: for a caller that loads its own list.
    explicit MessagesDB(RandomSource random);

    // Appends one entry per line of the resource `name`.txt; every line,
    // empty ones included, is an entry, and a final line ending yields a
    // final empty entry, which is never drawn. A missing or unreadable
    // resource adds nothing.
    void load_nf(std::string_view name);
    size_t get_num_messages() const { return m_messages.size(); }
    // A random entry other than the last that does not hold the filtered
    // word; null with fewer than two entries or when no drawable entry is
    // clean. The draws are bounded: as many as there are entries, then the
    // first clean entry.
    std::shared_ptr<const MyMessage> get_random_message();

    // The index after `idx` of the next string at least 3 UTF-16 units long,
    // or -1 when there is none.
    static int new_str_idx(const std::vector<std::string>& strings, int idx);

private:
    std::vector<std::shared_ptr<const MyMessage>> m_messages;
    RandomSource random_;
};
