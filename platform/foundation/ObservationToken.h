#pragma once

#include <cstdint>

namespace fnd {

class NotificationCenter;

// One registration with a NotificationCenter, ended when the token dies, is
// reset or is assigned another: an owner keeps the token as a member and its
// observation cannot outlive it, with no removeObserver in its destructor.
//
// Move-only; an empty (default or moved-from) token observes nothing. The
// centre must outlive its tokens, which the default centre does (it lives
// for the whole process).
class ObservationToken {
public:
    ObservationToken() = default;
    ~ObservationToken() { reset(); }

    ObservationToken(ObservationToken&& other) noexcept;
    ObservationToken& operator=(ObservationToken&& other) noexcept;
    ObservationToken(const ObservationToken&) = delete;
    ObservationToken& operator=(const ObservationToken&) = delete;

    // Removes the registration now; the token is then empty.
    void reset();
    bool isActive() const { return center_ != nullptr; }

private:
    friend class NotificationCenter;
    ObservationToken(NotificationCenter& center, uint64_t id) : center_(&center), id_(id) {}

    NotificationCenter* center_ = nullptr;
    uint64_t id_ = 0;
};

}  // namespace fnd
