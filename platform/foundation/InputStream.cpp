#include "foundation/InputStream.h"

#include "foundation/POSIXError.h"
#include "foundation/RunLoop.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fnd {

namespace {

class MemoryInputStream final : public InputStream {
public:
    explicit MemoryInputStream(std::vector<uint8_t> data) : data_(std::move(data)) {}

    bool open() override
    {
        if (status_ != Status::NotOpen)
            return false;
        status_ = data_.empty() ? Status::AtEnd : Status::Open;
        reportState(kStreamEventOpenCompleted);
        return true;
    }

    ssize_t read(uint8_t* buffer, size_t maxLength) override
    {
        if (status_ == Status::AtEnd)
            return 0;
        if (status_ != Status::Open)
            return -1;
        size_t count = std::min(maxLength, data_.size() - position_);
        std::copy_n(data_.data() + position_, count, buffer);
        position_ += count;
        if (position_ == data_.size())
            status_ = Status::AtEnd;
        reportState();
        return static_cast<ssize_t>(count);
    }

    bool hasBytesAvailable() const override { return status_ == Status::Open && position_ < data_.size(); }
    void close() override { status_ = Status::Closed; }

private:
    std::vector<uint8_t> data_;
    size_t position_ = 0;
};

class FileInputStream final : public InputStream {
public:
    explicit FileInputStream(std::string path) : path_(std::move(path)) {}
    ~FileInputStream() override { close(); }

    bool open() override
    {
        if (status_ != Status::NotOpen)
            return false;
        fd_ = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd_ < 0) {
            error_ = posixError(errno, "cannot open " + path_ + " for reading");
            status_ = Status::Error;
            reportState();
            return false;
        }
        status_ = Status::Open;
        reportState(kStreamEventOpenCompleted);
        return true;
    }

    ssize_t read(uint8_t* buffer, size_t maxLength) override
    {
        if (status_ == Status::AtEnd)
            return 0;
        if (status_ != Status::Open)
            return -1;
        ssize_t count;
        do {
            count = ::read(fd_, buffer, maxLength);
        } while (count < 0 && errno == EINTR);
        if (count < 0) {
            error_ = posixError(errno, "cannot read " + path_);
            status_ = Status::Error;
            reportState();
            return -1;
        }
        if (count == 0 && maxLength > 0)
            status_ = Status::AtEnd;
        reportState();
        return count;
    }

    bool hasBytesAvailable() const override { return status_ == Status::Open; }

    void close() override
    {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
        if (status_ != Status::Error)
            status_ = Status::Closed;
    }

private:
    std::string path_;
    int fd_ = -1;
};

class MemoryOutputStream final : public OutputStream {
public:
    bool open() override
    {
        if (status_ != Status::NotOpen)
            return false;
        status_ = Status::Open;
        return true;
    }

    ssize_t write(const uint8_t* buffer, size_t length) override
    {
        if (status_ != Status::Open)
            return -1;
        data_.insert(data_.end(), buffer, buffer + length);
        return static_cast<ssize_t>(length);
    }

    void close() override { status_ = Status::Closed; }
    const std::vector<uint8_t>& data() const override { return data_; }

private:
    std::vector<uint8_t> data_;
};

class FileOutputStream final : public OutputStream {
public:
    FileOutputStream(std::string path, bool append) : path_(std::move(path)), append_(append) {}
    ~FileOutputStream() override { close(); }

    bool open() override
    {
        if (status_ != Status::NotOpen)
            return false;
        int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (append_ ? O_APPEND : O_TRUNC);
        fd_ = ::open(path_.c_str(), flags, 0644);
        if (fd_ < 0) {
            error_ = posixError(errno, "cannot open " + path_ + " for writing");
            status_ = Status::Error;
            return false;
        }
        // Appended bytes land after what the file already holds.
        struct stat attributes {};
        start_ = append_ && ::fstat(fd_, &attributes) == 0 ? static_cast<uint64_t>(attributes.st_size) : 0;
        status_ = Status::Open;
        return true;
    }

    bool reserveAhead(uint64_t expectedLength) override
    {
        if (status_ != Status::Open || !canReserve_)
            return false;
        const uint64_t target = std::min(expectedLength, written_ + kReservationStep);
        const uint64_t from = std::max(reserved_, written_);
        // Extended in big steps once half the last one is used, not per write.
        if (target <= from || reserved_ >= written_ + kReservationStep / 2)
            return reserved_ > written_;
        if (::fallocate(fd_, FALLOC_FL_KEEP_SIZE, static_cast<off_t>(start_ + from),
                        static_cast<off_t>(target - from)) != 0) {
            // Unsupported here, or no room: the writes will find out for
            // themselves, and are not slowed by asking again.
            canReserve_ = false;
            return false;
        }
        reserved_ = target;
        return reserved_ > written_;
    }

    ssize_t write(const uint8_t* buffer, size_t length) override
    {
        if (status_ != Status::Open)
            return -1;
        size_t done = 0;
        while (done < length) {
            ssize_t count = ::write(fd_, buffer + done, length - done);
            if (count < 0 && errno == EINTR)
                continue;
            if (count < 0) {
                written_ += done;  // what reached the file before the failure stays counted
                error_ = posixError(errno, "cannot write " + path_);
                status_ = Status::Error;
                return -1;
            }
            done += static_cast<size_t>(count);
        }
        written_ += done;
        return static_cast<ssize_t>(done);
    }

    void close() override
    {
        if (fd_ >= 0) {
            // Space reserved past what was written would stay with the file
            // for good: it is given back, past the file's end only. Some file
            // systems ignore a hole punched past the end (ext4) and free the
            // blocks there when the file is cut to its length; others (tmpfs)
            // only by the hole. Only while the file ends where this stream
            // left it: another writer's bytes are never touched. Failing
            // both, the space only stays.
            struct stat attributes {};
            if (reserved_ > written_ && ::fstat(fd_, &attributes) == 0 &&
                static_cast<uint64_t>(attributes.st_size) == start_ + written_) {
                ::fallocate(fd_, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, attributes.st_size,
                            static_cast<off_t>(reserved_ - written_));
                (void)::ftruncate(fd_, attributes.st_size);
            }
            ::close(fd_);
        }
        fd_ = -1;
        if (status_ != Status::Error)
            status_ = Status::Closed;
    }

private:
    std::string path_;
    bool append_;
    int fd_ = -1;
    // Offsets from where this stream began writing.
    uint64_t start_ = 0;
    uint64_t written_ = 0;
    uint64_t reserved_ = 0;
    bool canReserve_ = true;
};

}  // namespace

void InputStream::scheduleInRunLoop(RunLoop& loop, std::string_view mode)
{
    for (const auto& schedule : schedules_)
        if (schedule.loop.lock().get() == &loop && schedule.mode == mode)
            return;
    schedules_.push_back({loop.shared_from_this(), std::string(mode)});
    // A stream scheduled after it opened says at once where it stands.
    if (status_ != Status::NotOpen && status_ != Status::Closed)
        reportState();
}

void InputStream::removeFromRunLoop(RunLoop& loop, std::string_view mode)
{
    std::erase_if(schedules_, [&](const Schedule& schedule) {
        auto scheduled = schedule.loop.lock();
        return !scheduled || (scheduled.get() == &loop && schedule.mode == mode);
    });
}

std::optional<Value> InputStream::propertyForKey(std::string_view key) const
{
    auto found = properties_.find(key);
    if (found == properties_.end())
        return std::nullopt;
    return found->second;
}

bool InputStream::setProperty(Value value, std::string_view key)
{
    properties_.insert_or_assign(std::string(key), std::move(value));
    return true;
}

void InputStream::reportState(unsigned firstEvent)
{
    unsigned state = 0;
    switch (status_) {
    case Status::Open: state = hasBytesAvailable() ? unsigned{kStreamEventHasBytesAvailable} : 0u; break;
    case Status::AtEnd: state = kStreamEventEndEncountered; break;
    case Status::Error: state = kStreamEventErrorOccurred; break;
    default: break;
    }
    if (delegate_.expired())
        return;
    std::weak_ptr<InputStream*> alive = alive_;
    for (unsigned event : {firstEvent, state}) {
        if (event == 0)
            continue;
        for (const auto& schedule : schedules_) {
            auto loop = schedule.loop.lock();
            if (!loop)
                continue;
            loop->post(
                [alive, event] {
                    auto stream = alive.lock();
                    if (!stream)
                        return;
                    if (auto delegate = (*stream)->delegate().lock())
                        delegate->streamHandleEvent(**stream, event);
                },
                schedule.mode);
        }
    }
}

std::unique_ptr<InputStream> InputStream::withData(std::vector<uint8_t> data)
{
    return std::make_unique<MemoryInputStream>(std::move(data));
}

std::unique_ptr<InputStream> InputStream::withFile(std::string path)
{
    return std::make_unique<FileInputStream>(std::move(path));
}

std::unique_ptr<OutputStream> OutputStream::toMemory() { return std::make_unique<MemoryOutputStream>(); }

std::unique_ptr<OutputStream> OutputStream::toFile(std::string path, bool append)
{
    return std::make_unique<FileOutputStream>(std::move(path), append);
}

bool OutputStream::reserveAhead(uint64_t) { return false; }

const std::vector<uint8_t>& OutputStream::data() const
{
    static const std::vector<uint8_t> kNone;
    return kNone;
}

}  // namespace fnd
