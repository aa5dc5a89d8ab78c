#pragma once

#include "facebook/core/FCSettings.h"

#include "foundation/StringFormat.h"

#include <cstdint>
#include <string>
#include <string_view>

// The identity of an object whose timing is being measured: its address.
struct FCLogTag {
    explicit FCLogTag(const void* object) : address(reinterpret_cast<uintptr_t>(object)) {}
    uintptr_t address;
};

// One diagnostic log entry for a logging behaviour. It is active only when
// its behaviour was enabled (FCSettings) when it was made; an inactive
// logger keeps no text, takes no serial number and writes nothing. Before
// writing, every registered string (an access token) is replaced, and an
// entry longer than 10 000 UTF-16 units is cut there without splitting a
// character. Lines go to fnd::log. The class-wide tables are safe from any
// thread; one logger belongs to its maker.
class FCLogger {
public:
    explicit FCLogger(std::string_view loggingBehavior);

    bool isActive() const { return isActive_; }
    const std::string& loggingBehavior() const { return loggingBehavior_; }
    // 0 for an inactive logger.
    unsigned loggerSerialNumber() const { return loggerSerialNumber_; }

    const std::string& contents() const { return contents_; }
    void setContents(std::string_view contents);
    void appendString(std::string_view text);
    template <class... Args>
    void appendFormat(std::string_view format, const Args&... args)
    {
        if (isActive_)
            contents_ += fnd::format(format, args...);
    }
    // "  key:\tvalue\n", unless the value is empty.
    void appendKey(std::string_view key, std::string_view value);
    // Writes the entry out as "FCSDKLog: ..." and empties it.
    void emitToNSLog();

    // The next serial number, from 1111 on.
    static unsigned newSerialNumber();

    static void singleShotLogEntry(std::string_view loggingBehavior, std::string_view logEntry);
    template <class... Args>
    static void singleShotLogEntry(std::string_view loggingBehavior, std::string_view format, const Args&... args)
    {
        if (FCSettings::isLoggingBehaviorEnabled(loggingBehavior))
            singleShotLogEntry(loggingBehavior, std::string_view(fnd::format(format, args...)));
    }
    // Writes the text followed by the milliseconds since registerCurrentTime
    // with the same tag, and forgets that start; nothing without one.
    template <class... Args>
    static void singleShotLogEntry(std::string_view loggingBehavior, FCLogTag tag, std::string_view format,
                                   const Args&... args)
    {
        if (FCSettings::isLoggingBehaviorEnabled(loggingBehavior))
            writeElapsedTime(loggingBehavior, tag, fnd::format(format, args...));
    }
    static void registerCurrentTime(std::string_view loggingBehavior, FCLogTag tag);
    // From now on `text` is written as `replacement` (an access token as
    // "ACCESS_TOKEN_REMOVED"); recorded only while some behaviour is enabled.
    static void registerStringToReplace(std::string_view text, std::string_view replacement);
    // From now on the token is written as "ACCESS_TOKEN_REMOVED", unless
    // "include_access_tokens" is enabled.
    static void registerTokenToOmitFromLog(std::string_view token);
    // Registers every token a reply's text names under an "access_token"
    // key, also inside JSON texts nested as strings (a batch's bodies), so
    // that no entry writes a token the client has not registered yet.
    static void registerTokensInReply(std::string_view text);

    // Back to a fresh process: serial numbers from 1111, no replacements,
    // no start times.
    static void resetForTesting();

    static constexpr size_t kMaximumEntryLength = 10000;  // UTF-16 units

private:
    static void writeElapsedTime(std::string_view loggingBehavior, FCLogTag tag, const std::string& text);

    bool isActive_ = false;
    std::string loggingBehavior_;
    unsigned loggerSerialNumber_ = 0;
    std::string contents_;
};
