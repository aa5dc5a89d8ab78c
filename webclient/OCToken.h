#pragma once

#include "foundation/Date.h"
#include "foundation/KeyedArchiver.h"
#include "foundation/KeyedUnarchiver.h"
#include "foundation/Value.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

// A request or access token with its secret, the optional session extras
// of the session extension (handle, duration, attributes, renewable flag)
// and the verifier of an authorised request token. An unset text is the
// empty string.
class OCToken : public fnd::Archivable {
public:
    static constexpr const char* kArchiveClassName = "OCToken";
    using Attributes = std::map<std::string, std::string>;

    // No key, no secret.
    OCToken() = default;
    OCToken(std::string key, std::string secret) : key_(std::move(key)), secret_(std::move(secret)) {}
    OCToken(std::string key, std::string secret, std::string session, std::optional<int64_t> duration,
            Attributes attributes, std::optional<fnd::Date> created, bool renewable);
    // A token reply: "oauth_token=…&oauth_token_secret=…[&…]". Pieces it
    // does not know, and pieces without "=", are skipped.
    static OCToken initWithHTTPResponseBody(std::string_view body);
    // What storeInUserDefaultsWithServiceProviderName stored; null when that
    // is not a valid token.
    static std::shared_ptr<OCToken> initWithUserDefaultsUsingServiceProviderName(std::string_view provider,
                                                                                 std::string_view prefix);
    static std::shared_ptr<OCToken> initWithCoder(fnd::KeyedUnarchiver& coder);

    const std::string& key() const { return key_; }
    void setKey(std::string key) { key_ = std::move(key); }
    const std::string& secret() const { return secret_; }
    void setSecret(std::string secret) { secret_ = std::move(secret); }
    const std::string& session() const { return session_; }
    void setSession(std::string session) { session_ = std::move(session); }
    std::optional<int64_t> duration() const { return duration_; }
    void setDuration(std::optional<int64_t> seconds) { duration_ = seconds; }
    const Attributes& attributes() const { return attributes_; }
    void setAttributes(Attributes attributes) { attributes_ = std::move(attributes); }
    std::optional<fnd::Date> created() const { return created_; }
    void setCreated(std::optional<fnd::Date> created) { created_ = created; }
    bool renewable() const { return renewable_; }
    void setRenewable(bool renewable) { renewable_ = renewable; }
    // Set to send the session handle, so that the service renews the token.
    bool isForRenewal() const { return forRenewal_; }
    void setForRenewal(bool forRenewal) { forRenewal_ = forRenewal; }
    const std::string& verifier() const { return verifier_; }
    void setVerifier(std::string verifier) { verifier_ = std::move(verifier); }

    // Key and secret both set.
    bool isValid() const;
    // The token's protocol parameters for signing: "oauth_token" (with
    // "oauth_session_handle" when for renewal), or without a key the
    // duration and attributes asked for; "oauth_verifier" when set.
    std::map<std::string, std::string> parameters() const;
    // More seconds than the duration have passed since created.
    bool hasExpired() const;
    // Session, renewable flag and created set, and fewer seconds than twice
    // the duration passed since created.
    bool isRenewable() const;

    // An empty text sets no duration.
    void setDurationWithString(std::string_view text);
    void setAttribute(std::string name, std::string value);
    std::optional<std::string> attribute(std::string_view name) const;
    bool hasAttributes() const { return !attributes_.empty(); }
    // "name:value" pairs joined by ";"; empty without attributes.
    std::string attributeString() const;
    void setAttributesWithString(std::string_view text);

    // Stores key, secret, created, duration, session, attributes and the
    // renewable flag ("t" or "f") under settingsKey names, and writes the
    // user defaults at once. The verifier is not stored. Returns 0.
    int storeInUserDefaultsWithServiceProviderName(std::string_view provider, std::string_view prefix) const;

    std::string archiveClassName() const override { return kArchiveClassName; }
    void encodeWithCoder(fnd::KeyedArchiver& coder) const override;

    // Keys, secrets and creation dates equal.
    bool isEqualToToken(const OCToken& other) const;
    bool operator==(const OCToken& other) const { return isEqualToToken(other); }
    // The key, and the secret masked: this text reaches logs.
    std::string description() const;

    // "OAUTH_<provider>_<prefix>_<NAME>".
    static std::string settingsKey(std::string_view name, std::string_view provider, std::string_view prefix);
    static fnd::Value loadSetting(std::string_view name, std::string_view provider, std::string_view prefix);
    // A null object removes the setting.
    static void saveSetting(std::string_view name, const fnd::Value& object, std::string_view provider,
                            std::string_view prefix);
    static void removeFromUserDefaultsWithServiceProviderName(std::string_view provider, std::string_view prefix);
    // Seconds: a number ("3600"), or a number and a unit H, D, W, M (30 days),
    // Y (365 days) in either case, any other letter counting 1. Nothing for
    // an empty text.
    static std::optional<int64_t> durationWithString(std::string_view text);
    // "name:value;name:value"; pieces without ":" are skipped.
    static Attributes attributesWithString(std::string_view text);

private:
    std::string key_;
    std::string secret_;
    std::string session_;
    std::optional<int64_t> duration_;
    Attributes attributes_;
    std::optional<fnd::Date> created_;
    bool renewable_ = false;
    bool forRenewal_ = false;
    std::string verifier_;
};
