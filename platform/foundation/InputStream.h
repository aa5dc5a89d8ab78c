#pragma once

#include "foundation/Error.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace fnd {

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

protected:
    Status status_ = Status::NotOpen;
    std::optional<Error> error_;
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
    // What a memory stream holds; empty for a file.
    virtual const std::vector<uint8_t>& data() const;

    Status status() const { return status_; }
    const std::optional<Error>& error() const { return error_; }

protected:
    Status status_ = Status::NotOpen;
    std::optional<Error> error_;
};

}  // namespace fnd
