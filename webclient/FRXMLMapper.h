#pragma once

#include "foundation/Value.h"

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Where an element's character content stands in its dictionary.
inline constexpr std::string_view FRXMLTextContentKey = "_text";

// The text content of a mapped element (empty when it has none).
std::string textContent(const fnd::Value& element);

// Raised inside the mapper by a document whose structure cannot be mapped;
// it never leaves the mapper, which answers nothing instead.
class FRXMLMapperException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Maps an XML document to nested dictionaries: an element is the dictionary
// of its attributes, its children under their names (repeated ones as an
// array, in document order) and its character content under "_text". A
// single child of a plural container ("photo" in "photos") is an array of
// one already. External entities and DTDs are never loaded, and expat's
// limits on entity amplification stay on.
class FRXMLMapper {
public:
    using Attributes = std::vector<std::pair<std::string, std::string>>;

    // The top-level elements by name, or nothing for a malformed or
    // structurally faulty document.
    static std::optional<fnd::Value> dictionaryMappedFromXMLData(const std::vector<uint8_t>& data);

    FRXMLMapper();
    void runWithData(const std::vector<uint8_t>& data);
    const std::optional<fnd::Value>& resultantDictionary() const { return resultantDictionary_; }

    // The parser's callbacks. A fault raises FRXMLMapperException.
    void parserDidStartElement(std::string_view name, const Attributes& attributes);
    void parserDidEndElement(std::string_view name);
    void parserFoundCharacters(std::string_view characters);
    void parserParseErrorOccurred(std::string_view description);

private:
    std::optional<fnd::Value> resultantDictionary_;
    // The open elements' dictionaries, innermost last. Only the innermost one
    // is ever changed, so the pointers to its ancestors stay valid.
    std::vector<fnd::Value*> elementStack_;
    fnd::Value* currentDictionary_ = nullptr;
    // The character content of each open element so far, innermost last.
    std::vector<std::string> textStack_;
    std::string currentElementName_;
};
