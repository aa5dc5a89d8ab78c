#pragma once

#include <compare>
#include <cstddef>
#include <string>

namespace ui {

// A row of a table (or picker): its section and its row within the section,
// ordered section first.
struct IndexPath {
    int section = 0;
    int row = 0;

    static IndexPath forRow(int row, int section) { return IndexPath{section, row}; }

    auto operator<=>(const IndexPath&) const = default;
    bool operator==(const IndexPath&) const = default;

    std::string description() const
    {
        return "{section " + std::to_string(section) + ", row " + std::to_string(row) + "}";
    }
};

}  // namespace ui
