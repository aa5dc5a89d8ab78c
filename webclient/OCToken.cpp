#include "webclient/OCToken.h"

#include "webclient/OCURLEncodingAdditions.h"

#include "foundation/StringUtils.h"
#include "foundation/UserDefaults.h"

#include <array>
#include <cctype>

namespace {

// The settings one stored token occupies.
constexpr std::array<std::string_view, 7> kStoredTokenSettings = {"key",     "secret",     "created",  "duration",
                                                                  "session", "attributes", "renewable"};

// A piece "name=value"; nothing for a piece without "=". A further "="
// ends the value.
std::optional<std::pair<std::string, std::string>> splitTokenReplyPiece(std::string_view piece, char separator)
{
    const size_t at = piece.find(separator);
    if (at == std::string_view::npos)
        return std::nullopt;
    const std::string_view rest = piece.substr(at + 1);
    return std::pair{std::string(piece.substr(0, at)), std::string(rest.substr(0, rest.find(separator)))};
}

int64_t leadingDurationNumber(std::string_view text) { return fnd::Value(text).integerValue(); }

fnd::Value tokenSettingValue(const std::string& text) { return text.empty() ? fnd::Value() : fnd::Value(text); }

std::string tokenSettingText(const fnd::Value& value) { return value.isString() ? value.string() : std::string(); }

OCToken::Attributes tokenAttributesFromValue(const fnd::Value& stored)
{
    OCToken::Attributes attributes;
    for (const auto& [name, value] : stored.dictionaryValue())
        if (value.isString())
            attributes[name] = value.string();
    return attributes;
}

fnd::Value valueFromTokenAttributes(const OCToken::Attributes& attributes)
{
    fnd::Value::Dictionary dictionary;
    for (const auto& [name, value] : attributes)
        dictionary[name] = value;
    return dictionary;
}

}  // namespace

OCToken::OCToken(std::string key, std::string secret, std::string session, std::optional<int64_t> duration,
                 Attributes attributes, std::optional<fnd::Date> created, bool renewable)
    : key_(std::move(key)), secret_(std::move(secret)), session_(std::move(session)), duration_(duration),
      attributes_(std::move(attributes)), created_(created), renewable_(renewable)
{
}

OCToken OCToken::initWithHTTPResponseBody(std::string_view body)
{
    OCToken token;
    for (const std::string& text : fnd::componentsSeparatedByString(body, "&")) {
        auto piece = splitTokenReplyPiece(text, '=');
        if (!piece)
            continue;
        const auto& [name, value] = *piece;
        if (name == "oauth_token") {
            token.key_ = value;
        } else if (name == "oauth_token_secret") {
            token.secret_ = value;
        } else if (name == "oauth_session_handle") {
            token.session_ = value;
        } else if (name == "oauth_token_duration") {
            token.duration_ = durationWithString(value);
            if (token.duration_)
                token.created_ = fnd::Date::now();
        } else if (name == "oauth_token_attributes") {
            token.attributes_ = attributesWithString(decodedURLString(value).value_or(value));
        } else if (name == "oauth_token_renewable") {
            const std::string lower = fnd::lowercaseString(value);
            token.renewable_ = lower == "true" || lower == "t";
        }
    }
    return token;
}

std::shared_ptr<OCToken> OCToken::initWithUserDefaultsUsingServiceProviderName(std::string_view provider,
                                                                               std::string_view prefix)
{
    auto load = [&](std::string_view name) { return loadSetting(name, provider, prefix); };
    auto token = std::make_shared<OCToken>(tokenSettingText(load("key")), tokenSettingText(load("secret")));
    if (!token->isValid())
        return nullptr;
    token->session_ = tokenSettingText(load("session"));
    if (const fnd::Value duration = load("duration"); duration.isNumber())
        token->duration_ = duration.integerValue();
    token->attributes_ = tokenAttributesFromValue(load("attributes"));
    if (const fnd::Value created = load("created"); created.isDate())
        token->created_ = created.date();
    token->renewable_ = load("renewable").boolValue();
    return token;
}

std::shared_ptr<OCToken> OCToken::initWithCoder(fnd::KeyedUnarchiver& coder)
{
    auto token = std::make_shared<OCToken>(coder.decodeStringForKey("key").value_or(""),
                                           coder.decodeStringForKey("secret").value_or(""));
    token->session_ = coder.decodeStringForKey("session").value_or("");
    if (coder.containsValueForKey("duration"))
        token->duration_ = coder.decodeInt64ForKey("duration");
    token->attributes_ = tokenAttributesFromValue(coder.decodeValueForKey("attributes"));
    if (const fnd::Value created = coder.decodeValueForKey("created"); created.isDate())
        token->created_ = created.date();
    token->renewable_ = coder.decodeBoolForKey("renewable");
    token->verifier_ = coder.decodeStringForKey("verifier").value_or("");
    return token;
}

bool OCToken::isValid() const { return !key_.empty() && !secret_.empty(); }

std::map<std::string, std::string> OCToken::parameters() const
{
    std::map<std::string, std::string> result;
    if (!key_.empty()) {
        result["oauth_token"] = key_;
        if (forRenewal_ && !session_.empty())
            result["oauth_session_handle"] = session_;
    } else {
        if (duration_)
            result["oauth_token_duration"] = std::to_string(*duration_);
        if (hasAttributes())
            result["oauth_token_attributes"] = attributeString();
    }
    if (!verifier_.empty())
        result["oauth_verifier"] = verifier_;
    return result;
}

bool OCToken::hasExpired() const
{
    return created_ && fnd::Date::now().timeIntervalSince(*created_) > static_cast<double>(duration_.value_or(0));
}

bool OCToken::isRenewable() const
{
    return !session_.empty() && renewable_ && created_ &&
        fnd::Date::now().timeIntervalSince(*created_) < 2.0 * static_cast<double>(duration_.value_or(0));
}

void OCToken::setDurationWithString(std::string_view text) { duration_ = durationWithString(text); }

void OCToken::setAttribute(std::string name, std::string value) { attributes_[std::move(name)] = std::move(value); }

std::optional<std::string> OCToken::attribute(std::string_view name) const
{
    auto found = attributes_.find(std::string(name));
    if (found == attributes_.end())
        return std::nullopt;
    return found->second;
}

std::string OCToken::attributeString() const
{
    std::vector<std::string> pairs;
    for (const auto& [name, value] : attributes_)
        pairs.push_back(name + ":" + value);
    return fnd::componentsJoinedByString(pairs, ";");
}

void OCToken::setAttributesWithString(std::string_view text) { attributes_ = attributesWithString(text); }

int OCToken::storeInUserDefaultsWithServiceProviderName(std::string_view provider, std::string_view prefix) const
{
    auto save = [&](std::string_view name, const fnd::Value& object) { saveSetting(name, object, provider, prefix); };
    save("key", tokenSettingValue(key_));
    save("secret", tokenSettingValue(secret_));
    save("created", created_ ? fnd::Value(*created_) : fnd::Value());
    save("duration", duration_ ? fnd::Value(*duration_) : fnd::Value());
    save("session", tokenSettingValue(session_));
    save("attributes", hasAttributes() ? valueFromTokenAttributes(attributes_) : fnd::Value());
    save("renewable", renewable_ ? "t" : "f");
    fnd::UserDefaults::standard().synchronize();
    return 0;
}

void OCToken::encodeWithCoder(fnd::KeyedArchiver& coder) const
{
    coder.encodeString(key_, "key");
    coder.encodeString(secret_, "secret");
    coder.encodeString(session_, "session");
    if (duration_)
        coder.encodeInt(*duration_, "duration");
    if (hasAttributes())
        coder.encodeValue(valueFromTokenAttributes(attributes_), "attributes");
    if (created_)
        coder.encodeValue(*created_, "created");
    coder.encodeBool(renewable_, "renewable");
    coder.encodeString(verifier_, "verifier");
}

bool OCToken::isEqualToToken(const OCToken& other) const
{
    return key_ == other.key_ && secret_ == other.secret_ && created_ == other.created_;
}

std::string OCToken::description() const
{
    return "Key \"" + key_ + "\" Secret:\"" + (secret_.empty() ? "" : "***") + "\"";
}

std::string OCToken::settingsKey(std::string_view name, std::string_view provider, std::string_view prefix)
{
    return "OAUTH_" + std::string(provider) + "_" + std::string(prefix) + "_" + fnd::uppercaseString(name);
}

fnd::Value OCToken::loadSetting(std::string_view name, std::string_view provider, std::string_view prefix)
{
    return fnd::UserDefaults::standard().objectForKey(settingsKey(name, provider, prefix));
}

void OCToken::saveSetting(std::string_view name, const fnd::Value& object, std::string_view provider,
                          std::string_view prefix)
{
    fnd::UserDefaults::standard().setObject(object, settingsKey(name, provider, prefix));
}

void OCToken::removeFromUserDefaultsWithServiceProviderName(std::string_view provider, std::string_view prefix)
{
    for (std::string_view name : kStoredTokenSettings)
        fnd::UserDefaults::standard().removeObjectForKey(settingsKey(name, provider, prefix));
    fnd::UserDefaults::standard().synchronize();
}

std::optional<int64_t> OCToken::durationWithString(std::string_view text)
{
    if (text.empty())
        return std::nullopt;
    const unsigned char last = static_cast<unsigned char>(text.back());
    if (std::isdigit(last))
        return leadingDurationNumber(text);
    int64_t unit = 1;
    switch (std::toupper(last)) {
    case 'H': unit = 3600; break;
    case 'D': unit = 86400; break;
    case 'W': unit = 604800; break;
    case 'M': unit = 2592000; break;
    case 'Y': unit = 31536000; break;
    default: break;
    }
    return leadingDurationNumber(text.substr(0, text.size() - 1)) * unit;
}

OCToken::Attributes OCToken::attributesWithString(std::string_view text)
{
    Attributes attributes;
    for (const std::string& pair : fnd::componentsSeparatedByString(text, ";"))
        if (auto piece = splitTokenReplyPiece(pair, ':'))
            attributes[piece->first] = piece->second;
    return attributes;
}
