#pragma once

#include <string>

// The application's OAuth consumer key and secret.
class OCConsumer {
public:
    OCConsumer(std::string key, std::string secret) : key_(std::move(key)), secret_(std::move(secret)) {}

    const std::string& key() const { return key_; }
    void setKey(std::string key) { key_ = std::move(key); }
    const std::string& secret() const { return secret_; }
    void setSecret(std::string secret) { secret_ = std::move(secret); }

    bool isEqualToConsumer(const OCConsumer& other) const { return key_ == other.key_ && secret_ == other.secret_; }
    bool operator==(const OCConsumer& other) const { return isEqualToConsumer(other); }

private:
    std::string key_;
    std::string secret_;
};
