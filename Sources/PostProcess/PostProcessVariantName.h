#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

// The name of variant `type` in a class's name table, or `other` for a
// variant the class does not have. A class of several variants keeps its
// names in one constexpr table that both its get_name and the catalogue's
// rows read, so a name cannot differ between the two.
template <size_t N>
std::string variantName(const std::array<std::string_view, N>& names, int type, std::string_view other)
{
    return std::string(type >= 0 && size_t(type) < N ? names[size_t(type)] : other);
}
