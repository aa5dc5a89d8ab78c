#include "PromoboardSDK/service/PMSDKConfig.h"

#include "uikit/Device.h"

#include "foundation/StringFormat.h"

#include <variant>

namespace {

// A cell of the style tables: absent, a number (stored as a float, as the
// panel reads it) or a font name.
using StyleCell = std::variant<std::monostate, float, const char*>;

struct StyleRow {
    const char* key;
    StyleCell defaultStyle;
    StyleCell fullScreenStyle;
};

// Lengths in points; the panel's width and height are fractions of the space
// it is given; alignments 0 left, 1 centre, 2 right.
const StyleRow kStyleRows[] = {
    {"kPMCellHeight", 72.0f, 72.0f},
    {"kPMCellImageCornerRadius", 7.0f, 7.0f},
    {"kPMCellPaddingLeft", 10.0f, 10.0f},
    {"kPMCellPaddingTop", 9.0f, 9.0f},
    {"kPMCellPaddingRight", 3.0f, 3.0f},
    {"kPMCellFontName", "Helvetica Neue", "Helvetica Neue"},
    {"kPMCellTitleFont", "HelveticaNeue-Bold", "HelveticaNeue-Bold"},
    {"kPMCellTitleFontSize", 15.0f, 15.0f},
    {"kPMCellTitleFontSizeMin", 14.0f, 14.0f},
    {"kPMCellMainFontSize", 13.0f, 13.0f},
    {"kPMCellMainFontSizeMin", 13.0f, 13.0f},
    {"kPMCellTitleTextHeight", 18.0f, 18.0f},
    {"kPMCellMainTextHeight", 35.0f, 35.0f},
    {"kAFpanelHeight", 0.92f, 1.0f},
    {"kAFpanelWidth", 0.92f, 1.0f},
    {"kAFborderWidth", 8.0f, 0.0f},
    {"kAFheaderHeight", 20.0f, 44.0f},
    {"kAFheaderFontName", "HelveticaNeue-Bold", "HelveticaNeue-Bold"},
    {"kAFheaderTextAlign", 0.0f, 1.0f},
    {"kAFheaderFontSize", 14.0f, 18.0f},
    {"kPMHeaderBackgroundGradient1", std::monostate{}, 0.2784f},
    {"kPMHeaderBackgroundGradient2", std::monostate{}, 0.0f},
};

fnd::Value::Dictionary styleTable(StyleCell StyleRow::*column)
{
    fnd::Value::Dictionary table;
    for (const StyleRow& row : kStyleRows) {
        const StyleCell& cell = row.*column;
        if (const float* number = std::get_if<float>(&cell))
            table[row.key] = fnd::Value(*number);
        else if (const auto* text = std::get_if<const char*>(&cell))
            table[row.key] = fnd::Value(*text);
    }
    return table;
}

}  // namespace

PMSDKConfig::PMSDKConfig() { setInitialValues(); }

PMSDKConfig& PMSDKConfig::sharedInstance()
{
    // A function-local static: made once, and callers on other threads wait for it.
    static PMSDKConfig shared;
    return shared;
}

void PMSDKConfig::resetForTesting() { setInitialValues(); }

void PMSDKConfig::setInitialValues()
{
    {
        std::lock_guard guard(lock_);
        PromoserveAPIkey_.clear();
        customUserID_.clear();
        config_ = styleTable(&StyleRow::defaultStyle);
        customKeyValuePairs_ = nullptr;
        gradients_ = nullptr;
        style_ = kStyleDefault;
        customTriggers_.clear();
        dataValues_.clear();
        appid_.clear();
        applicationDelegate_.reset();
    }
    handleBadgeCount_ = false;
    handleBadgeCountRemotely_ = false;
    isDisplayed_ = false;
    isInitialized_ = false;
    isInBackgroundMode_ = false;
    prevBadgeCounter_ = 0;
    emailModifiable_ = true;
    pushInitializeRetries_ = 0;
    pushOpenNotificationRetries_ = 0;
    customViewInit_ = false;
    customViewSize_ = false;
    paused_ = false;
    showSendFeedbackButton_ = true;
}

bool PMSDKConfig::isIPad() { return ui::Device::currentDevice().userInterfaceIdiom() == ui::UserInterfaceIdiom::Pad; }

void PMSDKConfig::setStyle(std::string_view style)
{
    if (isIPad() || style != kStyleFullScreen)
        style = kStyleDefault;
    fnd::Value::Dictionary table =
        styleTable(style == kStyleFullScreen ? &StyleRow::fullScreenStyle : &StyleRow::defaultStyle);
    std::lock_guard guard(lock_);
    style_ = style;
    config_ = std::move(table);
}

std::string PMSDKConfig::style() const { return locked(style_); }

void PMSDKConfig::initWithConfigType(std::string_view style)
{
    PMSDKConfig& shared = sharedInstance();
    if (isIPad()) {
        shared.setStyle(kStyleDefault);
    } else if (style == kStyleFullScreen) {
        shared.loadFullScreenConfig();
    } else {
        shared.loadDefaultScreenConfig();
    }
}

void PMSDKConfig::loadDefaultScreenConfig() { setLocked(config_, styleTable(&StyleRow::defaultStyle)); }

void PMSDKConfig::loadFullScreenConfig() { setLocked(config_, styleTable(&StyleRow::fullScreenStyle)); }

fnd::Value::Dictionary PMSDKConfig::config() const { return locked(config_); }

fnd::Value PMSDKConfig::objectFromKey(std::string_view key)
{
    PMSDKConfig& shared = sharedInstance();
    std::lock_guard guard(shared.lock_);
    const auto found = shared.config_.find(key);
    return found == shared.config_.end() ? fnd::Value() : found->second;
}

std::string PMSDKConfig::stringFromKey(std::string_view key)
{
    const fnd::Value value = objectFromKey(key);
    if (value.isNull())
        return {};
    return value.isString() ? value.string() : fnd::objectDescription(value);
}

float PMSDKConfig::floatFromKey(std::string_view key) { return objectFromKey(key).floatValue(); }

ui::TextAlignment PMSDKConfig::alignmentFromKey(std::string_view key)
{
    const int64_t alignment = objectFromKey(key).integerValue();
    if (alignment < static_cast<int64_t>(ui::TextAlignment::Left) ||
        alignment > static_cast<int64_t>(ui::TextAlignment::Right))
        return ui::TextAlignment::Left;
    return static_cast<ui::TextAlignment>(alignment);
}

void PMSDKConfig::setCustomTrigger(const std::string& name, CustomTrigger trigger)
{
    std::lock_guard guard(lock_);
    customTriggers_[name] = std::move(trigger);
}

void PMSDKConfig::setDataValue(const std::string& key, fnd::Value value)
{
    std::lock_guard guard(lock_);
    dataValues_[key] = std::move(value);
}
