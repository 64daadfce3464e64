/*
 * Counts the calls and switches the status, unless a failure is preset.
 */
#include "Marrowfen/doubles/FakeLoginItems.h"

#include <utility>

namespace Marrowfen {

void FakeLoginItems::registerItem() {
    ++registerCalls;
    // The exchange empties `failure` as it throws, so one preset fails one call and leaves the
    // status unchanged.
    if (failure) throw LoginItemError(*std::exchange(failure, std::nullopt));
    status_ = Status::enabled;
}

void FakeLoginItems::unregisterItem() {
    ++unregisterCalls;
    if (failure) throw LoginItemError(*std::exchange(failure, std::nullopt));
    status_ = Status::notRegistered;
}

}  // namespace Marrowfen
