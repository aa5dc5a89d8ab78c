#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// `fields` as an "application/x-www-form-urlencoded" body: "key=value" pairs
// joined by "&" in the map's order, UTF-8, each key and value escaped so that
// "&", "=", "+" and "?" inside them stay data instead of splitting the field
// or turning into a space. No fields give empty data.
std::vector<uint8_t> dataAsWWWURLEncodedFormFromDictionary(const std::map<std::string, std::string>& fields);
