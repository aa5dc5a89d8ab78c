#include "facebook/core/FCLogger.h"

#include "facebook/core/FCUtility.h"

#include "foundation/Log.h"
#include "foundation/Utf16.h"

#include <map>
#include <mutex>
#include <utility>
#include <vector>

namespace {

constexpr unsigned kFirstSerialNumber = 1111;
// More outstanding start times than this means callers register and never finish.
constexpr size_t kOutstandingStartTimesWarning = 999;

struct LoggerTables {
    std::mutex lock;
    unsigned nextSerialNumber = kFirstSerialNumber;
    // In registration order; registering a string again changes its replacement.
    std::vector<std::pair<std::string, std::string>> replacements;
    std::map<uintptr_t, uint32_t> startTimes;
};

LoggerTables& loggerTables()
{
    static LoggerTables tables;
    return tables;
}

void replaceAll(std::string& text, std::string_view what, std::string_view with)
{
    if (what.empty())
        return;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
}

}  // namespace

FCLogger::FCLogger(std::string_view loggingBehavior)
    : isActive_(FCSettings::isLoggingBehaviorEnabled(loggingBehavior)), loggingBehavior_(loggingBehavior)
{
    if (isActive_)
        loggerSerialNumber_ = newSerialNumber();
}

void FCLogger::setContents(std::string_view contents)
{
    if (isActive_)
        contents_ = contents;
}

void FCLogger::appendString(std::string_view text)
{
    if (isActive_)
        contents_ += text;
}

void FCLogger::appendKey(std::string_view key, std::string_view value)
{
    if (isActive_ && !value.empty())
        appendFormat("  %@:\t%@\n", key, value);
}

void FCLogger::emitToNSLog()
{
    if (!isActive_)
        return;
    std::string text = std::move(contents_);
    contents_.clear();
    {
        LoggerTables& tables = loggerTables();
        std::lock_guard guard(tables.lock);
        for (const auto& [what, with] : tables.replacements)
            replaceAll(text, what, with);
    }
    if (fnd::utf16Length(text) > kMaximumEntryLength)
        text = "TRUNCATED: " + text.substr(0, fnd::utf8OffsetForUtf16Offset(text, kMaximumEntryLength));
    fnd::log("FCSDKLog: " + text);
}

unsigned FCLogger::newSerialNumber()
{
    LoggerTables& tables = loggerTables();
    std::lock_guard guard(tables.lock);
    return tables.nextSerialNumber++;
}

void FCLogger::singleShotLogEntry(std::string_view loggingBehavior, std::string_view logEntry)
{
    FCLogger logger(loggingBehavior);
    if (!logger.isActive())
        return;
    logger.appendString(logEntry);
    logger.emitToNSLog();
}

void FCLogger::writeElapsedTime(std::string_view loggingBehavior, FCLogTag tag, const std::string& text)
{
    uint32_t start = 0;
    {
        LoggerTables& tables = loggerTables();
        std::lock_guard guard(tables.lock);
        auto found = tables.startTimes.find(tag.address);
        if (found == tables.startTimes.end())
            return;
        start = found->second;
        tables.startTimes.erase(found);
    }
    // Unsigned arithmetic keeps the difference right across the clock's wrap.
    const uint32_t elapsed = FCUtility::currentTimeInMilliseconds() - start;
    singleShotLogEntry(loggingBehavior,
                       std::string_view(fnd::format("%@%lu msec", text, static_cast<unsigned long>(elapsed))));
}

void FCLogger::registerCurrentTime(std::string_view loggingBehavior, FCLogTag tag)
{
    if (!FCSettings::isLoggingBehaviorEnabled(loggingBehavior))
        return;
    const uint32_t now = FCUtility::currentTimeInMilliseconds();
    LoggerTables& tables = loggerTables();
    std::lock_guard guard(tables.lock);
    if (tables.startTimes.size() > kOutstandingStartTimesWarning)
        fnd::log("FCConditionalLog: Unexpectedly large number of outstanding perf logging start times, something "
                 "is likely wrong.");
    tables.startTimes.insert_or_assign(tag.address, now);
}

void FCLogger::registerStringToReplace(std::string_view text, std::string_view replacement)
{
    if (!FCSettings::isAnyLoggingBehaviorEnabled())
        return;
    LoggerTables& tables = loggerTables();
    std::lock_guard guard(tables.lock);
    for (auto& [what, with] : tables.replacements) {
        if (what == text) {
            with = replacement;
            return;
        }
    }
    tables.replacements.emplace_back(text, replacement);
}

void FCLogger::registerTokenToOmitFromLog(std::string_view token)
{
    if (!token.empty() && !FCSettings::isLoggingBehaviorEnabled(FCLoggingBehaviorAccessTokens))
        registerStringToReplace(token, "ACCESS_TOKEN_REMOVED");
}

void FCLogger::registerTokensInReply(std::string_view text)
{
    if (!FCSettings::isAnyLoggingBehaviorEnabled())
        return;
    static constexpr std::string_view kKey = "access_token";
    // After the key: its closing quote, escaped or not, the colon, and the
    // value's opening quote; the token runs to the next quote or backslash.
    auto skip = [&](size_t at, std::string_view characters) {
        while (at < text.size() && characters.find(text[at]) != std::string_view::npos)
            ++at;
        return at;
    };
    for (size_t at = text.find(kKey); at != std::string_view::npos; at = text.find(kKey, at + 1)) {
        size_t value = skip(at + kKey.size(), "\\\"");
        const size_t colon = skip(value, " \t\r\n");
        if (colon >= text.size() || text[colon] != ':')
            continue;
        const size_t quote = skip(colon + 1, " \t\r\n\\");
        if (quote >= text.size() || text[quote] != '"')
            continue;  // not a string: nothing a token could be
        value = quote + 1;
        const size_t end = text.find_first_of("\"\\", value);
        if (end != std::string_view::npos && end > value)
            registerTokenToOmitFromLog(text.substr(value, end - value));
    }
}

void FCLogger::resetForTesting()
{
    LoggerTables& tables = loggerTables();
    std::lock_guard guard(tables.lock);
    tables.nextSerialNumber = kFirstSerialNumber;
    tables.replacements.clear();
    tables.startTimes.clear();
}
