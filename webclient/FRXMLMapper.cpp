#include "webclient/FRXMLMapper.h"

#include "foundation/Log.h"

#include <expat.h>

#include <algorithm>
#include <memory>

namespace {

struct ExpatParserDeleter {
    void operator()(XML_Parser parser) const { XML_ParserFree(parser); }
};

// The expat callbacks: each hands over to the mapper, and a fault stops the
// parse (an exception must not cross expat's C frames).
struct MapperParse {
    FRXMLMapper& mapper;
    XML_Parser parser;
    bool faulty = false;

    template <class Call>
    void guarded(Call call)
    {
        if (faulty)
            return;
        try {
            call();
        } catch (const FRXMLMapperException& fault) {
            fnd::log(std::string("FRXMLMapper: ") + fault.what());
            faulty = true;
            XML_StopParser(parser, XML_FALSE);
        }
    }
};

void XMLCALL mapperStartElement(void* userData, const XML_Char* name, const XML_Char** attributes)
{
    auto& parse = *static_cast<MapperParse*>(userData);
    parse.guarded([&] {
        FRXMLMapper::Attributes list;
        for (const XML_Char** attribute = attributes; attribute && *attribute; attribute += 2)
            list.emplace_back(attribute[0], attribute[1]);
        parse.mapper.parserDidStartElement(name, list);
    });
}

void XMLCALL mapperEndElement(void* userData, const XML_Char* name)
{
    auto& parse = *static_cast<MapperParse*>(userData);
    parse.guarded([&] { parse.mapper.parserDidEndElement(name); });
}

void XMLCALL mapperCharacters(void* userData, const XML_Char* text, int length)
{
    auto& parse = *static_cast<MapperParse*>(userData);
    parse.guarded([&] { parse.mapper.parserFoundCharacters(std::string_view(text, static_cast<size_t>(length))); });
}

}  // namespace

std::string textContent(const fnd::Value& element) { return element[FRXMLTextContentKey].string(); }

std::optional<fnd::Value> FRXMLMapper::dictionaryMappedFromXMLData(const std::vector<uint8_t>& data)
{
    FRXMLMapper mapper;
    mapper.runWithData(data);
    return mapper.resultantDictionary();
}

FRXMLMapper::FRXMLMapper() : resultantDictionary_(fnd::Value::dictionary()) {}

void FRXMLMapper::runWithData(const std::vector<uint8_t>& data)
{
    std::unique_ptr<XML_ParserStruct, ExpatParserDeleter> parser(XML_ParserCreate("UTF-8"));
    if (!parser || !resultantDictionary_) {
        parserParseErrorOccurred("cannot make an XML parser");
        return;
    }
    currentDictionary_ = &*resultantDictionary_;
    elementStack_.clear();
    textStack_.clear();
    MapperParse parse{*this, parser.get()};
    XML_SetUserData(parser.get(), &parse);
    XML_SetElementHandler(parser.get(), mapperStartElement, mapperEndElement);
    XML_SetCharacterDataHandler(parser.get(), mapperCharacters);
    // No external entity handler is set and parameter entities are never
    // parsed, so nothing outside the document is ever read.
    XML_SetParamEntityParsing(parser.get(), XML_PARAM_ENTITY_PARSING_NEVER);
    // In pieces: expat counts a piece's length in an int.
    constexpr size_t kPiece = 1 << 20;
    auto status = XML_STATUS_OK;
    size_t offset = 0;
    do {
        const size_t piece = std::min(kPiece, data.size() - offset);
        const bool last = offset + piece == data.size();
        status = XML_Parse(parser.get(), reinterpret_cast<const char*>(data.data()) + offset, static_cast<int>(piece),
                           last ? XML_TRUE : XML_FALSE);
        offset += piece;
    } while (status == XML_STATUS_OK && offset < data.size());
    if (parse.faulty) {
        parserParseErrorOccurred("faulty XML structure");
    } else if (status != XML_STATUS_OK) {
        parserParseErrorOccurred(std::string(XML_ErrorString(XML_GetErrorCode(parser.get()))) + " at line " +
                                 std::to_string(XML_GetCurrentLineNumber(parser.get())));
    }
}

void FRXMLMapper::parserDidStartElement(std::string_view name, const Attributes& attributes)
{
    fnd::Value element = fnd::Value::dictionary();
    for (const auto& [attribute, value] : attributes)
        element.set(attribute, fnd::Value(value));
    fnd::Value::Dictionary& open = currentDictionary_->mutableDictionary();
    fnd::Value* stored = nullptr;
    if (auto existing = open.find(name); existing != open.end()) {
        fnd::Value& entry = existing->second;
        if (entry.isArray()) {
            entry.append(std::move(element));
        } else if (entry.isDictionary()) {
            entry = fnd::Value::array({std::move(entry), std::move(element)});
        } else {
            throw FRXMLMapperException("Faulty XML structure");
        }
        stored = &entry.mutableArray().back();
    } else {
        const bool pluralContainer = currentElementName_.size() > name.size() &&
            currentElementName_.starts_with(name) && currentElementName_.ends_with('s');
        fnd::Value& entry = open[std::string(name)];
        entry = pluralContainer ? fnd::Value::array({std::move(element)}) : std::move(element);
        stored = pluralContainer ? &entry.mutableArray().back() : &entry;
    }
    elementStack_.push_back(currentDictionary_);
    textStack_.emplace_back();
    currentDictionary_ = stored;
    currentElementName_ = name;
}

void FRXMLMapper::parserDidEndElement(std::string_view /*name*/)
{
    if (elementStack_.empty())
        throw FRXMLMapperException("Unbalanced XML element tag closing");
    // The element's text is every run of it, whitespace between children
    // included, set once it is complete.
    if (!textStack_.back().empty()) {
        fnd::Value& text = currentDictionary_->mutableDictionary()[std::string(FRXMLTextContentKey)];
        text = fnd::Value(text.string() + textStack_.back());
    }
    textStack_.pop_back();
    currentDictionary_ = elementStack_.back();
    elementStack_.pop_back();
}

void FRXMLMapper::parserFoundCharacters(std::string_view characters)
{
    if (!textStack_.empty())
        textStack_.back() += characters;
}

void FRXMLMapper::parserParseErrorOccurred(std::string_view description)
{
    fnd::log("FRXMLMapper: the reply is not usable XML: " + std::string(description));
    resultantDictionary_.reset();
    currentDictionary_ = nullptr;
    elementStack_.clear();
    textStack_.clear();
}
