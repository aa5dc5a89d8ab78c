#pragma once

#include "foundation/Error.h"
#include "foundation/Value.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace fnd {

class InputStream;
class RunLoop;

// The events a scheduled stream reports to its delegate (the platform's bits).
enum StreamEvent : unsigned {
    kStreamEventOpenCompleted = 1,
    kStreamEventHasBytesAvailable = 2,
    kStreamEventErrorOccurred = 8,
    kStreamEventEndEncountered = 16,
};

class StreamDelegate {
public:
    virtual ~StreamDelegate() = default;
    virtual void streamHandleEvent(InputStream& stream, unsigned event) = 0;
};

// A source of bytes read in order: a file or a block of memory. Open it
// before reading; read() gives the count read, 0 at the end and a negative
// count on error (the error is then in error()).
class InputStream {
public:
    enum class Status { NotOpen, Open, AtEnd, Closed, Error };

    static std::unique_ptr<InputStream> withData(std::vector<uint8_t> data);
    static std::unique_ptr<InputStream> withFile(std::string path);

    virtual ~InputStream() = default;

    virtual bool open() = 0;
    virtual ssize_t read(uint8_t* buffer, size_t maxLength) = 0;
    // True while a read would give bytes (or might: a file is not sized up front).
    virtual bool hasBytesAvailable() const = 0;
    virtual void close() = 0;

    Status status() const { return status_; }
    const std::optional<Error>& error() const { return error_; }

    // Events go to the delegate (not retained) on every loop and mode the
    // stream is scheduled in: open completed, bytes available (again after
    // each read that leaves some), end, error. An unscheduled stream is
    // read by polling and reports nothing.
    virtual std::weak_ptr<StreamDelegate> delegate() const { return delegate_; }
    virtual void setDelegate(std::weak_ptr<StreamDelegate> delegate) { delegate_ = std::move(delegate); }
    virtual void scheduleInRunLoop(RunLoop& loop, std::string_view mode);
    virtual void removeFromRunLoop(RunLoop& loop, std::string_view mode);

    // Named values a caller attaches to the stream; nothing for an unset key.
    virtual std::optional<Value> propertyForKey(std::string_view key) const;
    virtual bool setProperty(Value value, std::string_view key);

protected:
    // Reports the state the stream is now in to the delegate through its
    // schedules, after `firstEvent` when one is given; the streams call it
    // after open (with kStreamEventOpenCompleted) and after each read.
    void reportState(unsigned firstEvent = 0);

    Status status_ = Status::NotOpen;
    std::optional<Error> error_;

private:
    struct Schedule {
        std::weak_ptr<RunLoop> loop;
        std::string mode;
    };
    std::weak_ptr<StreamDelegate> delegate_;
    std::vector<Schedule> schedules_;
    std::map<std::string, Value, std::less<>> properties_;
    // Held weakly by posted events, so an event that outlives the stream finds nothing.
    std::shared_ptr<InputStream*> alive_ = std::make_shared<InputStream*>(this);
};

// A sink of bytes: a file or a growing block of memory. write() gives the
// count written or a negative count on error.
class OutputStream {
public:
    enum class Status { NotOpen, Open, Closed, Error };

    static std::unique_ptr<OutputStream> toMemory();
    static std::unique_ptr<OutputStream> toFile(std::string path, bool append);

    virtual ~OutputStream() = default;

    virtual bool open() = 0;
    virtual ssize_t write(const uint8_t* buffer, size_t length) = 0;
    virtual bool hasSpaceAvailable() const { return status_ == Status::Open; }
    virtual void close() = 0;
    // Reserves disk space ahead of what has been written, for a stream told
    // to expect `expectedLength` bytes in all: at most kReservationStep past
    // the bytes written, never past the expected length, and without
    // changing the file's size, so that a stream cut short leaves no tail of
    // zeros. A sender that announces more than it sends gets little reserved.
    // Only an optimisation: where the file system cannot reserve, nothing
    // changes and the writes go on. True while space is reserved ahead.
    virtual bool reserveAhead(uint64_t expectedLength);
    static constexpr uint64_t kReservationStep = 8u << 20;
    // What a memory stream holds; empty for a file.
    virtual const std::vector<uint8_t>& data() const;

    Status status() const { return status_; }
    const std::optional<Error>& error() const { return error_; }

protected:
    Status status_ = Status::NotOpen;
    std::optional<Error> error_;
};

}  // namespace fnd
