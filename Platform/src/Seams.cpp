/*
 * Reports named steps to one installable hook, doing nothing when there is none, and numbers calls
 * per step from 0.
 */
#include "Platform/Seams.h"

#include <array>
#include <atomic>

namespace Platform::Seams {

namespace {

// Constant-initialized: no hook until a test installs one.
constinit std::atomic<Hook> installed{nullptr};
constinit std::array<std::atomic<std::uint64_t>, stepCount> counts{};

}  // namespace

// Pairs with the acquire in reach, so the hook sees what its installer wrote beforehand.
void install(Hook hook) {
    installed.store(hook, std::memory_order_release);
}

void reach(Step step, std::uint64_t count) {
    if (Hook hook = installed.load(std::memory_order_acquire)) hook(step, count);
}

std::uint64_t nextCount(Step step) {
    return counts[static_cast<std::size_t>(step)].fetch_add(1, std::memory_order_relaxed);
}

}  // namespace Platform::Seams
