#include "foundation/UUID.h"

#include "foundation/HexDigit.h"
#include "foundation/Log.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>
#include <sys/random.h>

namespace fnd {

namespace {

bool isDashPosition(size_t i) { return i == 8 || i == 13 || i == 18 || i == 23; }

}  // namespace

// Fills the buffer from getrandom(), which blocks only until the kernel's
// pool is first seeded. Should the call be unavailable, /dev/urandom, and as
// a last resort the library's random device, so a caller always gets its
// bytes.
void fillRandomBytes(uint8_t* out, size_t size)
{
    size_t done = 0;
    while (done < size) {
        ssize_t n = getrandom(out + done, size - done, 0);
        if (n > 0) {
            done += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        break;
    }
    if (done == size)
        return;
    fnd::log(std::string("random bytes: getrandom failed (") + std::strerror(errno) + "), reading /dev/urandom");
    if (FILE* f = std::fopen("/dev/urandom", "rb")) {
        done += std::fread(out + done, 1, size - done, f);
        std::fclose(f);
    }
    if (done == size)
        return;
    std::random_device device;
    while (done < size)
        out[done++] = static_cast<uint8_t>(device());
}

UUID UUID::create()
{
    Bytes bytes;
    fillRandomBytes(bytes.data(), bytes.size());
    bytes[6] = static_cast<uint8_t>((bytes[6] & 0x0F) | 0x40);  // version 4: random
    bytes[8] = static_cast<uint8_t>((bytes[8] & 0x3F) | 0x80);  // the standard variant
    return UUID(bytes);
}

std::optional<UUID> UUID::fromString(std::string_view text)
{
    if (text.size() != 36)
        return std::nullopt;
    Bytes bytes{};
    size_t b = 0;
    for (size_t i = 0; i < text.size();) {
        if (isDashPosition(i)) {
            if (text[i] != '-')
                return std::nullopt;
            ++i;
            continue;
        }
        int hi = hexDigitValue(text[i]);
        int lo = hexDigitValue(text[i + 1]);
        if (hi < 0 || lo < 0 || isDashPosition(i + 1))
            return std::nullopt;
        bytes[b++] = static_cast<uint8_t>(hi << 4 | lo);
        i += 2;
    }
    return UUID(bytes);
}

std::string UUID::UUIDString() const
{
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(36);
    for (size_t i = 0; i < bytes_.size(); ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10)
            out += '-';
        out += digits[bytes_[i] >> 4];
        out += digits[bytes_[i] & 0x0F];
    }
    return out;
}

std::string newUUIDString() { return UUID::create().UUIDString(); }

}  // namespace fnd
