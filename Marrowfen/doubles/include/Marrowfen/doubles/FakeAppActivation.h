/*
 * Keeps the last policy set and logs policy changes and activations in one list, so a test can
 * check their order as well as their number.
 */
#pragma once
// Application activation for tests: records the policy changes and activations.

#include "Marrowfen/Desktop/AppActivation.h"

#include <vector>

namespace Marrowfen {

class FakeAppActivation final : public AppActivation {
public:
    enum class Call { regular, accessory, activate };

    void setPolicy(ActivationPolicy policy) override {
        policy_ = policy;
        // A policy other than regular is logged as accessory.
        calls.push_back(policy == ActivationPolicy::regular ? Call::regular : Call::accessory);
    }
    ActivationPolicy policy() const override { return policy_; }
    void activate() override { calls.push_back(Call::activate); }

    std::vector<Call> calls;

private:
    ActivationPolicy policy_ = ActivationPolicy::accessory;
};

}  // namespace Marrowfen
