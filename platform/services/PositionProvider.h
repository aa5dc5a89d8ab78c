#pragma once

#include "services/Location.h"

#include <functional>
#include <memory>

namespace svc {

// Where the location manager's position comes from. A desktop has no
// positioning hardware, so the product's provider reads the position the user
// configured; tests script their own.
class PositionProvider {
public:
    enum class Outcome { Position, Unknown, Denied };
    struct Answer {
        Outcome outcome = Outcome::Unknown;
        LocationCoordinate2D coordinate;  // for Position only
    };
    using AnswerHandler = std::function<void(const Answer&)>;

    virtual ~PositionProvider() = default;

    // Asks for the position. `handler` is called on the main run loop on a
    // later turn, or never; the caller ignores answers it no longer wants.
    virtual void request(AnswerHandler handler) = 0;

    // The provider new location managers use: the configured position unless
    // a test installed another. An empty pointer restores the configured one.
    static std::shared_ptr<PositionProvider> defaultProvider();
    static void setDefaultProvider(std::shared_ptr<PositionProvider> provider);
};

// The position of the settings file: `location_enabled` (yes/no, default
// no), `location_latitude` and `location_longitude` in degrees. Enabled
// without a valid position answers "unknown"; disabled answers "denied".
class ConfiguredPositionProvider final : public PositionProvider {
public:
    static constexpr std::string_view kEnabledSetting = "location_enabled";
    static constexpr std::string_view kLatitudeSetting = "location_latitude";
    static constexpr std::string_view kLongitudeSetting = "location_longitude";

    void request(AnswerHandler handler) override;
    // What the settings say now.
    static Answer configuredAnswer();
};

// A provider that answers what it is told, after a delay on the main loop's
// clock, or never.
class ScriptedPositionProvider final : public PositionProvider {
public:
    // `delaySeconds` below 0 means the request is never answered.
    ScriptedPositionProvider(Answer answer, double delaySeconds) : answer_(answer), delaySeconds_(delaySeconds) {}

    void request(AnswerHandler handler) override;
    int requestCount() const { return requests_; }

private:
    Answer answer_;
    double delaySeconds_;
    int requests_ = 0;
};

}  // namespace svc
