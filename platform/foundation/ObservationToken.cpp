#include "foundation/ObservationToken.h"

#include "foundation/NotificationCenter.h"

#include <utility>

namespace fnd {

ObservationToken::ObservationToken(ObservationToken&& other) noexcept
    : center_(std::exchange(other.center_, nullptr)), id_(std::exchange(other.id_, 0))
{
}

ObservationToken& ObservationToken::operator=(ObservationToken&& other) noexcept
{
    if (this != &other) {
        reset();
        center_ = std::exchange(other.center_, nullptr);
        id_ = std::exchange(other.id_, 0);
    }
    return *this;
}

void ObservationToken::reset()
{
    if (auto* center = std::exchange(center_, nullptr))
        center->removeObserver(std::exchange(id_, 0));
}

}  // namespace fnd
